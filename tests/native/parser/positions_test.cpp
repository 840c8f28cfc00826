// Line index, positions and line contents.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "parser/line_index.hpp"

namespace qp = quenbrix::parser;

namespace {

struct PositionCase {
  std::string text;
  std::uint64_t byte_offset;
  qp::SourcePosition expected;
};

class PositionAt : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionAt, CountsCodePointsAndOnlyLineFeedsEndLines) {
  const PositionCase& c = GetParam();
  const qp::LineIndex index = qp::build_line_index(c.text);
  EXPECT_EQ(qp::position_at(index, c.text, c.byte_offset), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PositionAt,
    ::testing::Values(PositionCase{"", 0, {1, 1, 0}}, PositionCase{"a\nb", 2, {2, 1, 2}},
                      PositionCase{"a\n", 2, {2, 1, 2}},          // empty last line
                      PositionCase{"\xC3\xA9\nx", 3, {2, 1, 2}},  // é is two bytes
                      PositionCase{"a\r\nb", 3, {2, 1, 3}},       // "\r" counts on line 1
                      PositionCase{"ab\rcd", 3, {1, 4, 3}},       // lone "\r" ends no line
                      PositionCase{"\xE6\x97\xA5\xE6\x9C\xAC x", 7, {1, 4, 3}},
                      PositionCase{"x\n\xF0\x9F\x98\x80y\nz", 6, {2, 2, 3}},
                      PositionCase{"ab", 2, {1, 3, 2}}));  // text end

TEST(LineIndex, ListsStartsInBytesAndCodePoints) {
  const qp::LineIndex index = qp::build_line_index("\xC3\xA9\nx\n");
  EXPECT_EQ(index.line_starts, (std::vector<std::uint64_t>{0, 3, 5}));
  EXPECT_EQ((std::vector<std::uint64_t>{index.line_char_start(0), index.line_char_start(1),
                                        index.line_char_start(2)}),
            (std::vector<std::uint64_t>{0, 2, 4}));
  EXPECT_EQ(qp::build_line_index("").line_count(), 1u);
}

TEST(LineIndex, OffsetOffACharacterBoundaryIsAnInvariantFailure) {
  const std::string text = "\xC3\xA9";
  const qp::LineIndex index = qp::build_line_index(text);
  EXPECT_THROW(qp::position_at(index, text, 1), std::logic_error);
  EXPECT_THROW(qp::position_at(index, text, 3), std::logic_error);
}

TEST(PositionCursor, GivesPositionAtResultsInAnyOrder) {
  const std::string text = "a\xC3\xA9 b\n\xF0\x9F\x98\x80x\r\n\nlong line \xE6\x97\xA5 end";
  const qp::LineIndex index = qp::build_line_index(text);
  std::vector<std::uint64_t> boundaries;
  for (std::uint64_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      boundaries.push_back(i);
    }
  }
  qp::PositionCursor ascending(index, text);
  for (std::uint64_t o : boundaries) {
    EXPECT_EQ(ascending.at(o), qp::position_at(index, text, o)) << o;
  }
  qp::PositionCursor mixed(index, text);
  for (std::size_t k = 0; k < boundaries.size(); ++k) {
    const std::uint64_t o = boundaries[(k * 7) % boundaries.size()];
    EXPECT_EQ(mixed.at(o), qp::position_at(index, text, o)) << o;
  }
}

struct ContentCase {
  std::string text;
  std::uint64_t line;
  std::string expected;
};

class LineContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(LineContent, DropsOneLineFeedThenOneCarriageReturn) {
  const ContentCase& c = GetParam();
  const qp::LineIndex index = qp::build_line_index(c.text);
  EXPECT_EQ(qp::line_content(index, c.text, c.line), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LineContent,
                         ::testing::Values(ContentCase{"x\r", 0, "x"}, ContentCase{"x\r\n", 0, "x"},
                                           ContentCase{"\r\n", 0, ""},
                                           ContentCase{"x\r\r\n", 0, "x\r"},
                                           ContentCase{"a\nb", 1, "b"}, ContentCase{"a\n", 1, ""}));

}  // namespace
