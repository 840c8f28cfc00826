// The extensions the notes use (tables, strikethrough, task lists, footnotes,
// metadata blocks), rendered to HTML, and their absence in plain CommonMark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html_render.hpp"

namespace quenbrix::markdown {
namespace {

using Case = testing::RenderCase;

// Each case names a text and the exact HTML its render must give with the note extensions on.
class Extensions : public ::testing::TestWithParam<Case> {};

// The comparison is on the whole HTML string, trailing newlines included.
TEST_P(Extensions, RendersAsExpected) {
  EXPECT_EQ(testing::render_html(GetParam().markdown, Options::notes()), GetParam().html);
}

// Several cases show the limits of an extension: TableRowsPaddedAndCut pads a short body row with
// an empty cell and drops a third cell past the header's two, and MetadataBlankAfterOpening shows
// that a blank line after the opening dashes makes them a thematic break, with "a\n---" then
// forming a setext heading.
const Case kCases[] = {
    // Strikethrough: one or two tildes, opener and closer of equal length.
    {"StrikeTwo", "~~a~~ and ~b~", "<p><del>a</del> and <del>b</del></p>\n"},
    {"StrikeUnequal", "~~a~", "<p>~~a~</p>\n"},
    {"StrikeThreeIsText", "x ~~~a~~~", "<p>x ~~~a~~~</p>\n"},
    {"StrikeWithEmphasis", "~~*a*~~", "<p><del><em>a</em></del></p>\n"},
    {"StrikeNotAcrossSpace", "a ~ b ~ c", "<p>a ~ b ~ c</p>\n"},
    // Once a tilde closer finds no opener, no later tilde closer of either
    // length looks below it, even after emphasis around it has dropped it.
    {"StrikeNotBelowFailedCloser", "~~*~*~~", "<p>~~<em>~</em>~~</p>\n"},
    {"StrikeNotBelowFailedCloserOfOtherLength", "~_~~_~", "<p>~<em>~~</em>~</p>\n"},
    // Tables.
    {"Table", "| a | b |\n| - | - |\n| 1 | *2* |\n",
     "<table>\n<thead><tr><th>a</th><th>b</th></tr></thead>\n<tr><td>1</td><td><em>2</em></td></"
     "tr>\n</table>\n"},
    {"TableNoOuterPipes", "a | b\n--|--\n1 | 2",
     "<table>\n<thead><tr><th>a</th><th>b</th></tr></thead>\n<tr><td>1</td><td>2</td></tr>\n</"
     "table>\n"},
    {"TableRowsPaddedAndCut", "|a|b|\n|-|-|\n|1|\n|1|2|3|",
     "<table>\n<thead><tr><th>a</th><th>b</th></tr></thead>\n<tr><td>1</td><td></td></tr>\n"
     "<tr><td>1</td><td>2</td></tr>\n</table>\n"},
    {"TableEscapedPipe", "|a|b|\n|-|-|\n|x\\|y|z|",
     "<table>\n<thead><tr><th>a</th><th>b</th></tr></thead>\n<tr><td>x|y</td><td>z</td></tr>\n</"
     "table>\n"},
    {"TableEndsAtBlankLine", "|a|\n|-|\n|1|\n\npara",
     "<table>\n<thead><tr><th>a</th></tr></thead>\n<tr><td>1</td></tr>\n</table>\n<p>para</p>\n"},
    {"TableEndsAtBlockStart", "|a|\n|-|\n> q",
     "<table>\n<thead><tr><th>a</th></tr></thead>\n</table>\n<blockquote>\n<p>q</p>\n</"
     "blockquote>\n"},
    {"TableCellCountMismatchIsParagraph", "|a|b|\n|-|\n", "<p>|a|b|\n|-|</p>\n"},
    {"TableInBlockQuote", "> |a|\n> |-|\n> |1|",
     "<blockquote>\n<table>\n<thead><tr><th>a</th></tr></thead>\n<tr><td>1</td></tr>\n</table>\n</"
     "blockquote>\n"},
    // Task lists.
    {"TaskList", "- [ ] a\n- [x] b\n- [X] c",
     "<ul>\n<li><input disabled=\"\" type=\"checkbox\"/>a</li>\n<li><input checked=\"\" "
     "disabled=\"\" "
     "type=\"checkbox\"/>b</li>\n<li><input checked=\"\" disabled=\"\" "
     "type=\"checkbox\"/>c</li>\n</ul>\n"},
    {"TaskMarkerNeedsSpace", "- [x]a", "<ul>\n<li>[x]a</li>\n</ul>\n"},
    {"TaskMarkerOutsideListIsText", "[ ] a", "<p>[ ] a</p>\n"},
    {"TaskMarkerNotInSecondParagraph", "- a\n\n  [ ] b",
     "<ul>\n<li>\n<p>a</p>\n<p>[ ] b</p>\n</li>\n</ul>\n"},
    // Footnotes: references need a definition; definitions stay even when
    // never referenced, with their links.
    {"FootnoteReference", "a[^1]\n\n[^1]: note",
     "<p>a<sup class=\"footnote-ref\">1</sup></p>\n<div class=\"footnote-definition\" "
     "id=\"1\">\n<p>note</p>\n</div>\n"},
    {"FootnoteUndefinedIsText", "a[^2]", "<p>a[^2]</p>\n"},
    {"FootnoteUnreferencedKeepsLinks", "[^x]: see [l](u)",
     "<div class=\"footnote-definition\" id=\"x\">\n<p>see <a href=\"u\">l</a></p>\n</div>\n"},
    {"FootnoteContinuation", "[^1]: a\n\n    b\n\nc",
     "<div class=\"footnote-definition\" id=\"1\">\n<p>a</p>\n<p>b</p>\n</div>\n<p>c</p>\n"},
    // Metadata blocks: "---" in the first column where a top-level block
    // starts, a non-blank line next, closed by "---" or "..." and spaces.
    {"Metadata", "---\ntitle: x\n---\ntext", "<meta>title: x\n</meta>\n<p>text</p>\n"},
    {"MetadataDots", "---\na: 1\nb: 2\n...\n", "<meta>a: 1\nb: 2\n</meta>\n"},
    {"MetadataBlankAfterOpening", "---\n\na\n---", "<hr />\n<h2>a</h2>\n"},
    {"MetadataUnclosed", "---\na", "<hr />\n<p>a</p>\n"},
    {"MetadataAfterBlankLine", "x\n\n---\na\n---", "<p>x</p>\n<meta>a\n</meta>\n"},
    {"MetadataNotInParagraph", "x\n---\na\n---", "<h2>x</h2>\n<h2>a</h2>\n"},
    {"MetadataNotInBlockQuote", "> ---\n> a\n> ---",
     "<blockquote>\n<hr />\n<h2>a</h2>\n</blockquote>\n"},
    {"MetadataFirstLineCloses", "---\n...\n---", "<hr />\n<h2>...</h2>\n"},
    {"MetadataClosingTab", "---\na\n---\t", "<hr />\n<h2>a</h2>\n"},
};

INSTANTIATE_TEST_SUITE_P(Notes, Extensions, ::testing::ValuesIn(kCases), testing::RenderCaseName());

// The same constructs under the CommonMark options: tildes stay literal, the pipe lines become a
// single paragraph, and the task marker stays as text in the item.
TEST(Extensions, OffInPlainCommonMark) {
  EXPECT_EQ(testing::render_html("~~a~~", Options::commonmark()), "<p>~~a~~</p>\n");
  EXPECT_EQ(testing::render_html("|a|\n|-|", Options::commonmark()), "<p>|a|\n|-|</p>\n");
  EXPECT_EQ(testing::render_html("- [ ] a", Options::commonmark()),
            "<ul>\n<li>[ ] a</li>\n</ul>\n");
  // Without metadata blocks, the opening dashes are a thematic break, and "a: 1" followed by
  // dashes is a level-two setext heading.
  EXPECT_EQ(testing::render_html("---\na: 1\n---\n", Options::commonmark()),
            "<hr />\n<h2>a: 1</h2>\n");
}

// Each delimiter cell sets its column's alignment: ":-" is left, "-:" is right, ":-:" is center,
// and a plain "-" is none.
TEST(Extensions, TableAlignments) {
  Parser parser("|a|b|c|d|\n|:-|-:|:-:|-|\n", Options::notes());
  Event ev;
  std::vector<Alignment> got;
  // Only the Start event of each cell is read, because it carries that cell's alignment and header
  // flag.
  while (parser.next(ev))
    if (ev.kind == EventKind::Start && ev.tag == Tag::TableCell) {
      got.push_back(ev.alignment);
      // The text has no body rows, so every cell comes from the header row and must be flagged as
      // a header cell.
      EXPECT_TRUE(ev.header);
    }
  // Cells arrive in column order, so the alignments are listed from left to right.
  EXPECT_EQ(got, (std::vector<Alignment>{Alignment::Left, Alignment::Right, Alignment::Center,
                                         Alignment::None}));
}

}  // namespace
}  // namespace quenbrix::markdown
