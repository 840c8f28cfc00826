// Tags, block ids and footnotes found over a masked text.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "parser/line_facts.hpp"
#include "parser/line_index.hpp"
#include "parser/patterns.hpp"

namespace qp = quenbrix::parser;
using Labels = std::vector<std::string>;

namespace {

struct TagCase {
  std::string text;
  std::vector<qp::TagPosition> tags;
};

class Tags : public ::testing::TestWithParam<TagCase> {};

// The source is passed as both the masked text and the source, so nothing is masked here. The test
// checks that tag_labels gives the same labels, in the same order, as tag_label_positions. Each
// expected offset counts code points from the text's start to the label's first character, not
// bytes. For example, in "é #tag" the é is one character, so the label starts at 3.
TEST_P(Tags, LabelsAndCodePointOffsets) {
  const TagCase& c = GetParam();
  const qp::LineIndex index = qp::build_line_index(c.text);
  EXPECT_EQ(qp::tag_label_positions(c.text, c.text, index), c.tags) << c.text;
  Labels labels;
  for (const auto& t : c.tags) labels.push_back(t.label);
  EXPECT_EQ(qp::tag_labels(c.text), labels);
}

// A "#" counts only at the start of the text or after ASCII white space, as "#a#b" and "a#b" show.
// A label cannot start with a digit, with "#" or with white space. A label may hold "_", "/" and
// "-". It ends at the first character outside that set, including a multi-byte one, so "#tagé"
// gives "tag". Line feeds count as characters in the offsets: in "a\n#b", b sits at 3.
INSTANTIATE_TEST_SUITE_P(
    Table, Tags,
    ::testing::Values(TagCase{"#a #b", {{"a", 1}, {"b", 4}}},
                      TagCase{"#a #a", {{"a", 1}, {"a", 4}}}, TagCase{"#a#b", {{"a", 1}}},
                      TagCase{"a#b ##a #1a # Heading", {}},
                      TagCase{"text #a, #b/c-d_e #1x", {{"a", 6}, {"b/c-d_e", 10}}},
                      TagCase{"#tag\xC3\xA9", {{"tag", 1}}}, TagCase{"\xC3\xA9 #tag", {{"tag", 3}}},
                      TagCase{"\xE6\x97\xA5\xE6\x9C\xAC #x", {{"x", 4}}},
                      TagCase{"a\n#b", {{"b", 3}}},
                      TagCase{"a\r#b\t#c\v#d\f#e", {{"b", 3}, {"c", 6}, {"d", 9}, {"e", 12}}},
                      TagCase{"#_x\n\n#y", {{"_x", 1}, {"y", 6}}},
                      // U+00A0 is not ASCII white space.
                      TagCase{"a\xC2\xA0#b", {}}));

// Tags are searched only where a "#" is; the labels must be those of
// iterating the pattern over the whole text, on random texts of the bytes
// that matter around tags.
TEST(Tags, SameAsSearchingTheWholeText) {
  // "#" is listed twice so that about one byte in seven opens a tag candidate.
  const std::string alphabet[] = {"#", "#", " ", "\n", "\t", "\r",       "\v",
                                  "a", "_", "1", "/",  "-",  "\xC3\xA9", "x"};
  // The fixed seed makes every run draw the same texts, so a failing text can be reproduced.
  std::mt19937 rng(3);
  for (int run = 0; run < 20000; ++run) {
    std::string text;
    // Each text is 0 to 23 pieces long, which includes the empty text.
    for (int i = int(rng() % 24); i > 0; --i) text += alphabet[rng() % std::size(alphabet)];
    Labels expected;
    re2::StringPiece groups[2];
    // The reference walk resumes after each whole match (group 0) and takes group 1 as the label.
    // It stops at the first failed match.
    for (std::size_t pos = 0; pos <= text.size();) {
      if (!qp::TAG_RE().Match(text, pos, text.size(), re2::RE2::UNANCHORED, groups, 2)) break;
      expected.emplace_back(groups[1].data(), groups[1].size());
      // The next search starts at the byte just past the match, found from the pointer difference
      // into text.
      pos = static_cast<std::size_t>(groups[0].data() + groups[0].size() - text.data());
    }
    ASSERT_EQ(qp::tag_labels(text), expected) << text;
  }
}

// The four masked spaces stand for "`", the two bytes of é and "`". In masked bytes, x sits at
// byte 5. Counted in source code points ("`", "é", "`", "#"), x sits at 4, which is the expected
// offset.
TEST(Tags, PositionsAreTakenAgainstTheSource) {
  // The masked text has spaces where the source has a two-byte character.
  const std::string source = "`\xC3\xA9`#x";
  const std::string masked = "    #x";
  const qp::LineIndex index = qp::build_line_index(source);
  EXPECT_EQ(qp::tag_label_positions(masked, source, index),
            (std::vector<qp::TagPosition>{{"x", 4}}));
}

// Anchor columns are 1-based code-point columns of the anchor's first character after "^". For
// example, "Para ^id-1" gives 7.
struct LineCase {
  std::string text;
  Labels anchors;  // block ids with their columns below
  std::vector<std::uint64_t> anchor_columns;
  Labels footnotes;  // "label|body"
};

class LineScan : public ::testing::TestWithParam<LineCase> {};

// Each footnote is expected at column 1, even when it is indented, as in "   [^n]:".
TEST_P(LineScan, BlockIdsAndFootnotes) {
  const LineCase& c = GetParam();
  const qp::LineIndex index = qp::build_line_index(c.text);
  std::vector<qp::BlockId> blocks;
  std::vector<qp::Footnote> notes;
  qp::scan_block_ids_and_footnotes(c.text, c.text, index, blocks, notes);
  Labels anchors, footnotes;
  std::vector<std::uint64_t> columns;
  for (const auto& b : blocks) {
    anchors.push_back(b.anchor);
    columns.push_back(b.position.column);
  }
  for (const auto& f : notes) {
    footnotes.push_back(f.label + "|" + f.body);
    EXPECT_EQ(f.position.column, 1u);
  }
  EXPECT_EQ(anchors, c.anchors) << c.text;
  EXPECT_EQ(columns, c.anchor_columns) << c.text;
  EXPECT_EQ(footnotes, c.footnotes) << c.text;
}

// Only the last "^id" on a line counts, and it needs white space before it and nothing after it
// but white space or "\r". Four spaces of indent stop a footnote, while three do not. An empty
// label stops one. A label may hold a space, and no space is needed after ":". The body is trimmed
// and may itself end in a block id, which is reported at column 13 in "[^1]: text ^blk". A line of
// only "  ^a" still gives an anchor, at column 4.
INSTANTIATE_TEST_SUITE_P(
    Table, LineScan,
    ::testing::Values(LineCase{"Para ^id-1", {"id-1"}, {7}, {}}, LineCase{"^top", {"top"}, {2}, {}},
                      LineCase{"a ^x ^y", {"y"}, {7}, {}}, LineCase{"a^x\na ^x.", {}, {}, {}},
                      LineCase{"a ^x \t\r\nb ^y\r", {"x", "y"}, {4, 4}, {}},
                      LineCase{"[^1]: Note.", {}, {}, {"1|Note."}},
                      LineCase{"   [^n]:   Spaced  ", {}, {}, {"n|Spaced"}},
                      LineCase{"    [^n]: x", {}, {}, {}}, LineCase{"[^]: x", {}, {}, {}},
                      LineCase{"[^1]:", {}, {}, {"1|"}},
                      LineCase{"[^a b]:x\n[^c]d", {}, {}, {"a b|x"}},
                      LineCase{"[^1]: text ^blk", {"blk"}, {13}, {"1|text ^blk"}},
                      LineCase{"[^1]: \xE3\x80\x80wide\xC2\xA0", {}, {}, {"1|wide"}},
                      LineCase{"x\n\n  ^a\n[^b]: c", {"a"}, {4}, {"b|c"}}));

// Block ids are read off the line's end; the anchors must be those the
// pattern finds, on random lines of the bytes that matter around them.
TEST(LineScan, BlockAnchorsAsThePatternFindsThem) {
  // "^" is listed twice, and "#" and "[" are added, so anchors appear often and are mixed with tag
  // and footnote openers.
  const std::string alphabet[] = {"^", "^", " ", "\t", "\r",       "\v", "\f", "a",
                                  "Z", "0", "-", "_",  "\xC3\xA9", "#",  "["};
  std::mt19937 rng(5);
  for (int run = 0; run < 40000; ++run) {
    std::string line;
    for (int i = int(rng() % 12); i > 0; --i) line += alphabet[rng() % std::size(alphabet)];
    re2::StringPiece groups[2];
    std::string_view expected;
    // The reference is the first unanchored match of the pattern over the whole line. Group 1 is
    // expected to be non-empty whenever the pattern matches.
    if (qp::BLOCK_ID_RE().Match(line, 0, line.size(), re2::RE2::UNANCHORED, groups, 2)) {
      expected = std::string_view(groups[1].data(), groups[1].size());
      ASSERT_FALSE(expected.empty());
    }
    const std::string_view anchor = qp::block_id_anchor(line);
    ASSERT_EQ(anchor, expected) << line;
    // The same characters of the line, not merely equal text.
    if (!anchor.empty()) {
      // Equal pointers show that block_id_anchor returns a view into line itself rather than equal
      // text held elsewhere.
      ASSERT_EQ(anchor.data(), expected.data()) << line;
    }
  }
}

TEST(LineScan, PositionsAreTakenAgainstTheSource) {
  const std::string source = "\xC3\xA9\n\xC3\xA9 ^a";
  const std::string masked = "  \n   ^a";
  std::vector<qp::BlockId> blocks;
  std::vector<qp::Footnote> notes;
  qp::scan_block_ids_and_footnotes(masked, source, qp::build_line_index(source), blocks, notes);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].position, (qp::SourcePosition{2, 4, 5}));
}

}  // namespace
