// Validation of byte strings as UTF-8 and their lossy decoding.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "unicode/utf8_validate.hpp"

namespace quenbrix::unicode {
namespace {

// One table row: the input bytes, how many leading bytes should be accepted, and the expected
// error length.
struct Utf8Case {
  std::string bytes;
  // The count of leading bytes accepted before the first bad sequence. For example, the row
  // "hello\xFF" expects 5, the five ASCII bytes before the bad one.
  std::size_t valid_up_to;
  int error_len;  // 0: valid input; -1: ends inside a sequence
};

class Utf8Validation : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validation, ReportsWhereAndHowItFails) {
  const Utf8Case& c = GetParam();
  const auto error = validate_utf8(c.bytes);
  // Rows with error_len 0 expect no error at all, so valid_up_to is never checked for them.
  if (c.error_len == 0) {
    EXPECT_FALSE(error);
    return;
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(error->valid_up_to, c.valid_up_to);
  // A negative error_len marks input that stops partway through a sequence. validate_utf8 reports
  // that case as an empty error_len rather than as a length.
  if (c.error_len < 0) {
    EXPECT_FALSE(error->error_len);
  } else {
    ASSERT_TRUE(error->error_len);
    EXPECT_EQ(*error->error_len, c.error_len);
  }
}

// The last row is built with an explicit length because a plain literal would stop at the NUL
// byte. It expects the NUL to pass as ordinary data.
INSTANTIATE_TEST_SUITE_P(
    Unicode, Utf8Validation,
    ::testing::Values(Utf8Case{"", 0, 0},
                      Utf8Case{"plain ascii text, longer than eight bytes", 0, 0},
                      Utf8Case{"\xEF\xBB\xBF"
                               "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                               0, 0},
                      Utf8Case{"hello\xFF", 5, 1}, Utf8Case{"ab\xE2\x82", 2, -1},
                      Utf8Case{"0123456789\x80", 10, 1}, Utf8Case{"\xC0\xAF", 0, 1},   // overlong
                      Utf8Case{"\xE0\x80\x80", 0, 1}, Utf8Case{"\xED\xA0\x80", 0, 1},  // surrogate
                      Utf8Case{"\xF4\x90\x80\x80", 0, 1},
                      Utf8Case{"\xF5\x80", 0, 1},  // above U+10FFFF
                      Utf8Case{"x\xE2\x82z", 1, 2}, Utf8Case{"\xF0\x9F\x98z", 0, 3},
                      Utf8Case{"\xF0\x9F", 0, -1}, Utf8Case{std::string("a\0b", 3), 0, 0}));

// Each bad sequence becomes one copy of the three-byte sequence shown in the expected string,
// including a sequence cut off by the end of input. The good bytes between them are kept.
TEST(Utf8Lossy, ReplacesEachBadSequence) {
  EXPECT_EQ(utf8_lossy("a\xFF"
                       "b\xE2\x82"
                       "c\xE2\x82"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD"
            "c\xEF\xBF\xBD");
  // Valid input comes back unchanged.
  EXPECT_EQ(utf8_lossy("caf\xC3\xA9"), "caf\xC3\xA9");
}

}  // namespace
}  // namespace quenbrix::unicode
