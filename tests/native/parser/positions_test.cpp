// Line index, positions and line contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "parser/line_index.hpp"
#include "parser/text_scan.hpp"

namespace qp = quenbrix::parser;

namespace {

// Every line start of the index, listed line by line.
std::vector<std::uint64_t> starts_of(const qp::LineIndex& index) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = 0; i < index.line_count(); ++i) out.push_back(index.line_start(i));
  return out;
}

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
  EXPECT_EQ(starts_of(index), (std::vector<std::uint64_t>{0, 3, 5}));
  EXPECT_EQ((std::vector<std::uint64_t>{index.line_char_start(0), index.line_char_start(1),
                                        index.line_char_start(2)}),
            (std::vector<std::uint64_t>{0, 2, 4}));
  EXPECT_EQ(qp::build_line_index("").line_count(), 1u);
}

// The line index counts sixteen bytes at a time with per-lane counters that
// are summed every 255 blocks: texts around those sizes, with line feeds and
// multi-byte characters at every kind of place, must give exactly what a
// byte-by-byte count gives.
TEST(LineIndex, AgreesWithAByteByByteCountAtEverySize) {
  std::vector<std::string> texts;
  std::uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (std::size_t size : {0, 1, 15, 16, 17, 31, 33, 255, 4079, 4080, 4081, 4097, 8161, 9000}) {
    std::string t;
    while (t.size() < size) {
      const std::uint32_t r = next() % 8;
      t += r == 0 ? "\n" : r == 1 ? "\xC3\xA9" : r == 2 ? "\r" : r == 3 ? "\xE6\x97\xA5" : "a";
    }
    texts.push_back(t);
    texts.push_back(std::string(size, 'x'));
  }
  // Every lane counting one byte in each of 255 blocks, and more.
  texts.push_back(std::string(16 * 255 * 2 + 7, '\n'));
  std::string dense;
  for (int i = 0; i < 3000; ++i) dense += "\xC3\xA9\n";
  texts.push_back(dense);
  // Sixteen-byte blocks holding each number of line feeds from 0 to 16, at
  // the front of the block and at its back.
  std::string graded;
  for (int k = 0; k <= 16; ++k) {
    for (int j = 0; j < 16; ++j) graded += j < k ? '\n' : 'b';
    for (int j = 0; j < 16; ++j) graded += j >= 16 - k ? '\n' : 'c';
  }
  texts.push_back(graded);

  for (const std::string& t : texts) {
    std::vector<std::uint64_t> starts{0};
    std::vector<std::uint64_t> char_starts{0};
    std::uint64_t chars = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      chars += (static_cast<unsigned char>(t[i]) & 0xC0) != 0x80;
      if (t[i] == '\n') {
        starts.push_back(i + 1);
        char_starts.push_back(chars);
      }
    }
    // Lines are listed as offsets ask for them, in blocks: offsets in
    // order find their lines across the blocks' edges.
    const qp::LineIndex by_offset = qp::build_line_index(t);
    for (std::uint64_t offset = 0; offset <= t.size(); offset += 1 + t.size() / 97) {
      const auto line = std::uint64_t(std::upper_bound(starts.begin(), starts.end(), offset) -
                                      starts.begin() - 1);
      ASSERT_EQ(qp::line_of(by_offset, offset), line) << t.size() << " " << offset;
    }
    const qp::LineIndex index = qp::build_line_index(t);
    ASSERT_EQ(index.line_count(), starts.size()) << t.size();
    ASSERT_EQ(starts_of(index), starts) << t.size();
    EXPECT_EQ(index.ascii, chars == t.size()) << t.size();
    for (std::uint64_t line = 0; line < starts.size(); line += 1 + starts.size() / 7) {
      EXPECT_EQ(index.line_char_start(line), char_starts[line]) << t.size() << " " << line;
    }
    EXPECT_EQ(index.line_char_start(starts.size() - 1), char_starts.back()) << t.size();
  }
  // Continuation bytes counted alone, also where every lane is full.
  const std::string continuation(16 * 255 + 3, '\x80');
  EXPECT_EQ(qp::count_code_points(continuation), 0u);
  EXPECT_EQ(qp::count_code_points("a" + continuation + "\xC3"), 2u);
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

// Searches within a window: every window of texts a few blocks long, with
// the marker, its first byte alone and the marker cut by the window's end,
// must give what a plain search gives, for two bytes and for one.
TEST(FindIn, AgreesWithPlainSearchInEveryWindow) {
  std::uint32_t seed = 777;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 40; ++round) {
    std::string t;
    const std::size_t size = next() % 70;  // up to four blocks and a tail
    while (t.size() < size) {
      const std::uint32_t r = next() % 6;
      t += r == 0 ? "[[" : r == 1 ? "[" : r == 2 ? "]" : "a";
    }
    for (std::size_t from = 0; from <= t.size(); ++from) {
      for (std::size_t to = from; to <= t.size(); ++to) {
        const std::size_t hit = std::string_view(t).substr(0, to).find("[[", from);
        const std::size_t expected = hit == std::string_view::npos ? qp::kNotFound : hit;
        ASSERT_EQ(qp::find_in(t, "[[", from, to), expected) << t << " " << from << " " << to;
        const std::size_t byte = std::string_view(t).substr(0, to).find(']', from);
        ASSERT_EQ(qp::find_byte(t, ']', from, to),
                  byte == std::string_view::npos ? qp::kNotFound : byte)
            << t << " " << from << " " << to;
      }
    }
  }
}

// Short ranges are blanked by rewriting sixteen bytes: exactly the first n
// change, line feeds stay, and the bytes after them are written back as
// they were.
TEST(BlankShort, BlanksExactlyTheFirstNBytesKeepingLineFeeds) {
  const std::string text =
      "a\nb`c\n\nd\xC3\xA9"
      "efgh\nijklmn";
  for (std::size_t n = 0; n < 16; ++n) {
    std::string expected = text;
    for (std::size_t i = 0; i < n; ++i) expected[i] = text[i] == '\n' ? '\n' : ' ';
    std::string got = text;
    qp::blank_short_keeping_line_feeds(got.data(), n);
    EXPECT_EQ(got, expected) << n;
  }
}

}  // namespace
