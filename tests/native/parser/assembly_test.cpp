// Section ends, unique slugs and note assembly from hand-made walk results.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>

#include "parser/heading_text.hpp"
#include "parser/line_index.hpp"
#include "parser/math_mask.hpp"
#include "parser/note_assembly.hpp"

namespace qp = quenbrix::parser;
using Strings = std::vector<std::string>;
using Lines = std::vector<std::uint64_t>;

namespace {

// Each pair is (level, line), and every candidate gets the text "h", since section_end_lines only
// looks at levels and lines.
std::vector<qp::HeadingCandidate> headings(
    std::initializer_list<std::pair<std::uint8_t, std::uint64_t>> lv) {
  std::vector<qp::HeadingCandidate> out;
  for (auto [level, line] : lv) out.push_back({"h", line, level});
  return out;
}

TEST(SectionEnds, EndAtTheNextHeadingOfSameOrHigherLevel) {
  EXPECT_EQ(qp::section_end_lines(headings({{1, 0}, {2, 1}, {1, 2}}), 3), (Lines{2, 2, 3}));
  EXPECT_EQ(qp::section_end_lines(headings({{1, 0}, {3, 1}, {2, 2}}), 3), (Lines{3, 2, 3}));
  EXPECT_EQ(qp::section_end_lines(headings({{2, 0}, {2, 4}, {1, 6}, {6, 9}}), 12),
            (Lines{4, 6, 12, 12}));
  // With no headings there are no sections, whatever the line count.
  EXPECT_EQ(qp::section_end_lines({}, 5), Lines{});
  // Headings on one line (split by a lone "\r"): each section keeps its line.
  EXPECT_EQ(qp::section_end_lines(headings({{1, 0}, {2, 0}, {1, 0}, {1, 1}}), 2),
            (Lines{1, 1, 1, 2}));
}

// Heading texts, paired with the slugs expected for them in the same order.
struct SlugCase {
  Strings texts;
  Strings slugs;
};

class UniqueSlugs : public ::testing::TestWithParam<SlugCase> {};

// One TakenSlugs is shared by all texts of a case, so each slug is numbered against every slug
// handed out before it in that case.
TEST_P(UniqueSlugs, NumberedAgainstSlugsGivenSoFar) {
  qp::TakenSlugs taken;
  Strings slugs;
  for (const auto& t : GetParam().texts) slugs.push_back(qp::unique_heading_slug(t, taken));
  EXPECT_EQ(slugs, GetParam().slugs);
}

// For example, in {"a", "a-2", "a", "a", "a"} the third heading gets "a-1", and the fourth skips
// "a-2" because it is taken, giving "a-3". "!" and "?" both slug to the empty string, so the
// second becomes "-1".
INSTANTIATE_TEST_SUITE_P(
    Table, UniqueSlugs,
    ::testing::Values(SlugCase{{"A", "A", "A"}, {"a", "a-1", "a-2"}},
                      SlugCase{{"A", "A-1", "A"}, {"a", "a-1", "a-2"}},
                      SlugCase{{"A", "A", "A-1"}, {"a", "a-1", "a-1-1"}},
                      SlugCase{{"a", "a", "a-1", "a"}, {"a", "a-1", "a-1-1", "a-2"}},
                      SlugCase{{"a-1", "a", "a", "a"}, {"a-1", "a", "a-2", "a-3"}},
                      SlugCase{{"a", "a-2", "a", "a", "a"}, {"a", "a-2", "a-1", "a-3", "a-4"}},
                      SlugCase{{"a-1", "a-1", "a", "a", "a-1"},
                               {"a-1", "a-1-1", "a", "a-2", "a-1-2"}},
                      SlugCase{{"!", "?"}, {"", "-1"}},
                      SlugCase{{"Hello World"}, {"hello-world"}}));

// The remembered next suffix gives exactly the slugs of counting from 1 for
// every heading, over random runs of bases that collide with each other's
// numbered forms.
TEST(UniqueSlugs, SameAsCountingFromOneEachTime) {
  // The pool holds bases that are also numbered forms of other bases ("a-1" is both a base and the
  // first suffix of "a"), which is where a remembered next suffix could go wrong.
  const Strings pool = {"a", "a-1", "a-2", "a-1-1", "a-3", "b", "a-10", "b-1", "a-1-2"};
  std::mt19937 rng(5);
  for (int run = 0; run < 200; ++run) {
    qp::TakenSlugs taken;
    std::unordered_set<std::string> naive;
    for (int i = 0; i < 40; ++i) {
      const std::string& text = pool[rng() % pool.size()];
      std::string expected = text;
      // The reference tries text, text-1, text-2 and so on until one is unused. It takes each pool
      // entry as its own base slug, which holds because every entry is already lowercase letters,
      // digits and hyphens.
      for (std::uint64_t n = 1; naive.count(expected) != 0; ++n)
        expected = text + "-" + std::to_string(n);
      naive.insert(expected);
      ASSERT_EQ(qp::unique_heading_slug(text, taken), expected)
          << "run " << run << ", heading " << i;
    }
  }
}

// source is parsed from byte offset start as a heading of the given level, and text is the heading
// text expected back.
struct AtxCase {
  std::string source;
  std::uint64_t start;
  std::uint8_t level;
  std::string text;
};

class AtxText : public ::testing::TestWithParam<AtxCase> {};

// The end passed is the whole source, so the heading's text runs until heading_text itself stops
// it.
TEST_P(AtxText, MarkersAndClosingRunRemoved) {
  const AtxCase& c = GetParam();
  const qp::LineIndex index = qp::build_line_index(c.source);
  const qp::OpenHeading h(index, c.start, c.level);
  EXPECT_EQ(qp::heading_text(c.source, index, h, c.source.size()), c.text) << c.source;
}

// In "# A\r# B" the text read from offset 0 runs past the lone "\r" ("A\r# B"), while the heading
// opened at offset 4 gives "B". In "#tag\n---" the level of 2 drops the two bytes "#t", leaving
// "ag".
INSTANTIATE_TEST_SUITE_P(
    Table, AtxText,
    ::testing::Values(AtxCase{"# Title", 0, 1, "Title"},
                      AtxCase{"##   Title   ##  ", 0, 2, "Title"},
                      AtxCase{"# Title \\#", 0, 1, "Title \\#"},
                      AtxCase{"# Title #not", 0, 1, "Title #not"}, AtxCase{"### ###", 0, 3, "###"},
                      AtxCase{"#", 0, 1, ""}, AtxCase{"#\t*a*\t#\t", 0, 1, "*a*"},
                      AtxCase{"# A\r# B", 0, 1, "A\r# B"}, AtxCase{"# A\r# B", 4, 1, "B"},
                      AtxCase{"> ## x ##\n", 2, 2, "x"}, AtxCase{"   # a\xE3\x80\x80", 3, 1, "a"},
                      // A setext heading read by the ATX rule drops `level` bytes.
                      AtxCase{"#tag\n===", 0, 1, "tag"}, AtxCase{"#tag\n---", 0, 2, "ag"},
                      AtxCase{"#\xC3\xA9\n---", 0, 2, ""}));

TEST(SetextText, JoinsLinesFromRecordedStartsAndRestoresBackslashes) {
  // "Foo\n\\*bar\n===": the walk records the escaped "*" at byte 5.
  const std::string src = "Foo\n\\*bar\n===";
  const qp::LineIndex index = qp::build_line_index(src);
  qp::OpenHeading h(index, 0, 1);
  // Byte 5 is recorded as where the second line's text begins, one past the backslash at byte 4.
  // heading_text must put that backslash back into "\\*bar".
  h.record(index, 5);
  EXPECT_EQ(qp::heading_text(src, index, h, src.size()), "Foo\n\\*bar");

  // Without a recorded start, a line is read from the heading's column when
  // only blanks and ">" stand before it.
  const std::string quoted = "> Foo\n> bar\n> ===";
  const qp::LineIndex qi = qp::build_line_index(quoted);
  // The heading opens at column 2, after "> ", so each later line is read from column 2 as well.
  const qp::OpenHeading q(qi, 2, 1);
  EXPECT_EQ(qp::heading_text(quoted, qi, q, quoted.size()), "Foo\nbar");
  // The lazy line "bar" has nothing before it, so it is read from its first byte, although the
  // heading opened at column 2.
  const std::string lazy = "  Foo\nbar\n===";
  const qp::LineIndex li = qp::build_line_index(lazy);
  EXPECT_EQ(qp::heading_text(lazy, li, qp::OpenHeading(li, 2, 1), lazy.size()), "Foo\nbar");
  // A heading whose end lies on its first line has no text lines.
  EXPECT_EQ(qp::heading_text(lazy, li, qp::OpenHeading(li, 2, 1), 4), "");
}

TEST(AssembleNote, CombinesHandMadeWalkWithScans) {
  const std::string src =
      "---\ntags: #no\n---\n# Title\n\nSee [[Page#Sec|x]] and #tag ^blk\n"
      "## Sub\n[^1]: note `#c`\n# Title\n[t](a.md#f)";
  const qp::LineIndex index = qp::build_line_index(src);
  auto front = qp::find_front_matter(src);
  ASSERT_TRUE(front);
  const std::size_t code = src.find('`');
  // The masked range covers the four bytes "`#c`", starting at the backtick.
  qp::MaskedSource masked = qp::mask_math(src, front->range, {{code, code + 4}});
  qp::MarkdownScan scan;
  scan.headings = {{"Title", 3, 1}, {"Sub", 6, 2}, {"Title", 8, 1}};
  const std::size_t md = src.find("[t]");
  scan.links = {{"a.md#f", "t", md, src.size()}};
  const qp::NoteFacts f = qp::assemble_note(src, index, front, masked, scan);

  EXPECT_EQ(f.front_matter, std::optional<std::string>("tags: #no"));
  EXPECT_EQ(f.title, std::optional<std::string>("Title"));
  EXPECT_EQ(f.tags, (Strings{"tag"}));
  ASSERT_EQ(f.headings.size(), 3u);
  EXPECT_EQ(f.headings[0], (qp::Heading{1, "Title", "title", 3, 8}));
  EXPECT_EQ(f.headings[1], (qp::Heading{2, "Sub", "sub", 6, 8}));
  EXPECT_EQ(f.headings[2], (qp::Heading{1, "Title", "title-1", 8, 10}));
  ASSERT_EQ(f.links.size(), 2u);
  EXPECT_EQ(f.links[0].raw, "[[Page#Sec|x]]");
  EXPECT_EQ(f.links[0].position, (qp::SourcePosition{6, 5, 31}));
  EXPECT_EQ(f.links[1].kind, "md");
  EXPECT_EQ(f.links[1].fragment, std::optional<std::string>("f"));
  ASSERT_EQ(f.block_ids.size(), 1u);
  EXPECT_EQ(f.block_ids[0].anchor, "blk");
  ASSERT_EQ(f.footnotes.size(), 1u);
  EXPECT_EQ(f.footnotes[0].body, "note");
  EXPECT_EQ(f.footnotes[0].position, (qp::SourcePosition{8, 1, 67}));
}

// An empty text with no front matter, no masked ranges and an empty scan yields empty lists and
// neither front matter nor title.
TEST(AssembleNote, EmptyTextHasNoFacts) {
  const qp::LineIndex index = qp::build_line_index("");
  const qp::NoteFacts f = qp::assemble_note("", index, std::nullopt, qp::mask_math("", {}, {}), {});
  EXPECT_TRUE(f.tags.empty() && f.links.empty() && f.headings.empty() && f.block_ids.empty() &&
              f.footnotes.empty());
  EXPECT_FALSE(f.front_matter || f.title);
}

}  // namespace
