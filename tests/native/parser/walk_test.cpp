// The Markdown walk over the engine's events: heading text, ranges and
// inline-link candidates.
#include <gtest/gtest.h>

#include <string>

#include "parser/line_index.hpp"
#include "parser/markdown_walk.hpp"

namespace qp = quenbrix::parser;

namespace {

// Builds the line index for the text and hands the same string to markdown_walk as both of its
// first two arguments; both collect flags default to true, so the tables below see ranges,
// headings and links together.
qp::MarkdownScan walk(const std::string& text, bool ranges = true, bool facts = true) {
  const qp::LineIndex index = qp::build_line_index(text);
  return qp::markdown_walk(text, text, index, ranges, facts);
}

// One table row: the source and the headings expected in order, each written as text, zero-based
// line and level.
struct HeadingCase {
  std::string source;
  std::vector<qp::HeadingCandidate> headings;
};

class WalkHeadings : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(WalkHeadings, TextLineAndLevel) {
  const HeadingCase& c = GetParam();
  EXPECT_EQ(walk(c.source).headings, c.headings) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WalkHeadings,
    ::testing::Values(
        HeadingCase{"# Title", {{"Title", 0, 1}}},
        HeadingCase{"##   Title   ##  ", {{"Title", 0, 2}}},
        HeadingCase{"# Title \\#", {{"Title \\#", 0, 1}}},
        HeadingCase{"# Title #not", {{"Title #not", 0, 1}}},
        HeadingCase{"### ###", {{"###", 0, 3}}}, HeadingCase{"#", {{"", 0, 1}}},
        HeadingCase{"Title\n===", {{"Title", 0, 1}}},
        HeadingCase{"Foo\nbar\n---", {{"Foo\nbar", 0, 2}}},
        HeadingCase{"#tag\n===", {{"tag", 0, 1}}}, HeadingCase{"#tag\n---", {{"ag", 0, 2}}},
        HeadingCase{"> Foo\n> bar\n> ===", {{"Foo\nbar", 0, 1}}},
        HeadingCase{"Foo\n\\*bar\n===", {{"Foo\n\\*bar", 0, 1}}},
        // A code span across the line break: line 2 is read from the first
        // event that begins on it.
        HeadingCase{"Foo `a\nb` c\n===", {{"Foo `a\n c", 0, 1}}},
        HeadingCase{"x\n\n# *Emph* &amp; [l](u)", {{"*Emph* &amp; [l](u)", 2, 1}}},
        HeadingCase{"```\n# not\n```\n## yes", {{"yes", 3, 2}}},
        // A lone "\r" ends the heading's text, not the line it counts.
        HeadingCase{"# A\r# B", {{"A", 0, 1}, {"B", 0, 1}}},
        HeadingCase{"x\ny\r===\r# z\n# w", {{"x\ny", 0, 1}, {"z", 1, 1}, {"w", 2, 1}}},
        HeadingCase{"a\r===\rb\r---", {{"a", 0, 1}, {"b", 0, 2}}},
        HeadingCase{"- # In item\n\n  Setext\n  ---", {{"In item", 0, 1}, {"Setext", 2, 2}}},
        HeadingCase{"Multi\r\nline\r\n===\r\n", {{"Multi\nline", 0, 1}}}));

// One table row: the source and the inline links expected, each written as destination, plain
// text, and the start and end byte offsets of the whole link.
struct LinkCase {
  std::string source;
  std::vector<qp::LinkCandidate> links;
};

class WalkLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(WalkLinks, InlineLinksOnly) {
  const LinkCase& c = GetParam();
  EXPECT_EQ(walk(c.source).links, c.links) << c.source;
}

// In the first row the bracketed text spans 11 bytes and "(x.md \"t\")" spans 10, so the link ends
// at byte 21. Emphasis and code marks drop from the text, the title is not kept, and a line break
// becomes one space. The destination loses its angle brackets, escapes and entities. Reference,
// shortcut, autolink and bare image forms give no candidate.
INSTANTIATE_TEST_SUITE_P(
    Table, WalkLinks,
    ::testing::Values(
        LinkCase{"[a *b* `c`](x.md \"t\")", {{"x.md", "a b c", 0, 21}}},
        LinkCase{"[a\nb](x)", {{"x", "a b", 0, 8}}}, LinkCase{"[a  \nb](x)", {{"x", "a b", 0, 10}}},
        LinkCase{"[](x)", {{"x", "", 0, 5}}}, LinkCase{"[a](<x y>)", {{"x y", "a", 0, 10}}},
        LinkCase{"[a](x\\_y&amp;)", {{"x_y&", "a", 0, 14}}}, LinkCase{"[a][r]\n\n[r]: u", {}},
        LinkCase{"[r]\n\n[r]: u", {}}, LinkCase{"<http://x.y> ![a](x.png)", {}},
        LinkCase{"[![alt](i.png)](p.md)", {{"p.md", "alt", 0, 21}}},
        LinkCase{"x [[a]](b)", {{"b", "[a]", 2, 10}}},
        // The engine nests an autolink inside the link text; its end must not
        // end the link.
        LinkCase{"[a <http://b> c](d)", {{"d", "a http://b c", 0, 19}}},
        // Links to a url with a scheme or a leading "//" never name a note.
        LinkCase{"[a](http://x) [b](//y) [c](z) [d](mailto:q)", {{"z", "c", 23, 29}}},
        LinkCase{"[a <http://b> c](http://d)", {}}));

TEST(WalkRanges, CodeAndMetadata) {
  using Ranges = std::vector<qp::ByteRange>;
  EXPECT_EQ(walk("`x`").ranges, (Ranges{{0, 3}}));
  const std::string fenced = "a\n\n```\ncode\n```\nb";
  const auto r = walk(fenced).ranges;
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].start, 3u);
  // The fence starts at byte 3, after "a\n\n", and its closing backticks end at byte 15; the range
  // may also take in the newline that follows, hence only a lower bound.
  EXPECT_GE(r[0].end, 15u);
  const std::string meta = "---\nk: v\n---\n# H";
  const auto m = walk(meta).ranges;
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].start, 0u);
  // The front matter "---\nk: v\n---" is 12 bytes and opens the document, so its one range starts
  // at 0.
  EXPECT_GE(m[0].end, 12u);
}

TEST(WalkRanges, CollectFlagsChooseTheOutputs) {
  const std::string text = "# H `c`\n\n[a](b) `d`\n\n    indented\n";
  const qp::MarkdownScan both = walk(text);
  const qp::MarkdownScan ranges_only = walk(text, true, false);
  const qp::MarkdownScan facts_only = walk(text, false, true);
  // Three ranges: the two code spans and the indented code block.
  EXPECT_EQ(both.ranges.size(), 3u);
  // Switching one output off leaves the other exactly as it is with both on.
  EXPECT_EQ(ranges_only.ranges, both.ranges);
  EXPECT_TRUE(ranges_only.headings.empty() && ranges_only.links.empty());
  EXPECT_TRUE(facts_only.ranges.empty());
  EXPECT_EQ(facts_only.headings, both.headings);
  EXPECT_EQ(facts_only.links, both.links);
}

}  // namespace
