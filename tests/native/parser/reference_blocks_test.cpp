// Block structure that decides note facts: footnote definitions, metadata
// blocks, tables, HTML blocks, task items, lines of unusual blanks and lone
// carriage returns. Each case gives a note and the facts parse_note must
// return for it, written the way md_differential prints facts, so a case can
// be taken from its output. A field a case leaves out must be empty (None
// for the title and the front matter).
#include <gtest/gtest.h>

#include <string>

#include "facts_text.hpp"
#include "parser/parser.hpp"

namespace qp = quenbrix::parser;

namespace {

using quenbrix::facts_text::py_literal;

struct Facts {
  std::string front_matter = "None";
  std::string title = "None";
  std::string tags = "[]";
  std::string links = "[]";
  std::string headings = "[]";
  std::string block_ids = "[]";
  std::string footnotes = "[]";
};

Facts render(const qp::NoteFacts& f) {
  Facts r;
  for (const auto& [name, text] : quenbrix::facts_text::fields(f)) {
    if (name == "front_matter")
      r.front_matter = text;
    else if (name == "title")
      r.title = text;
    else if (name == "tags")
      r.tags = text;
    else if (name == "links")
      r.links = text;
    else if (name == "headings")
      r.headings = text;
    else if (name == "block_ids")
      r.block_ids = text;
    else if (name == "footnotes")
      r.footnotes = text;
  }
  return r;
}

struct Case {
  const char* name;
  std::string input;
  Facts facts;
};

void PrintTo(const Case& c, std::ostream* os) { *os << py_literal(c.input); }

class ReferenceBlocks : public ::testing::TestWithParam<Case> {};

TEST_P(ReferenceBlocks, FactsAsTheReferenceGivesThem) {
  const Case& c = GetParam();
  const Facts got = render(qp::parse_note(c.input));
  EXPECT_EQ(got.front_matter, c.facts.front_matter);
  EXPECT_EQ(got.title, c.facts.title);
  EXPECT_EQ(got.tags, c.facts.tags);
  EXPECT_EQ(got.links, c.facts.links);
  EXPECT_EQ(got.headings, c.facts.headings);
  EXPECT_EQ(got.block_ids, c.facts.block_ids);
  EXPECT_EQ(got.footnotes, c.facts.footnotes);
}

// Footnote definitions: every blank after "]:" belongs to the marker, labels
// may hold blanks, and a definition interrupts a paragraph.
const Case kFootnotes[] = {
    {"BodyAfterSpacesIsNoCode", "[^1]:    p", {.footnotes = "[('1', 'p', (1, 1, 0)), ]"}},
    {"BodyAfterTab",
     "[^note]:\t#t",
     {.tags = "['t', ]", .footnotes = "[('note', '#t', (1, 1, 0)), ]"}},
    {"IndentedMarkerThenTab",
     "   [^1]:\t^b",
     {.block_ids = "[('b', (1, 11, 10)), ]", .footnotes = "[('1', '^b', (1, 1, 0)), ]"}},
    {"HeadingCodeSpanTakesTrailingTab",
     "[^1]:# ` `\t\re",
     {.title = "'` `'",
      .headings = "[(1, '` `', '-', (0, 1)), ]",
      .footnotes = "[('1', '#     \\re', (1, 1, 0)), ]"}},
    {"FormFeedThenFence",
     "[^1]:\x0c```\n#t",
     {.tags = "['t', ]", .footnotes = "[('1', '', (1, 1, 0)), ]"}},
    {"LabelWithSpaceHoldsIndentedParagraph",
     "[^ z]:\n\n\t#t",
     {.tags = "['t', ]", .footnotes = "[(' z', '', (1, 1, 0)), ]"}},
    {"LabelWithSpaceBlockId",
     "[^ z]:\n\n    ^c",
     {.block_ids = "[('c', (3, 6, 13)), ]", .footnotes = "[(' z', '', (1, 1, 0)), ]"}},
    {"LabelWithSpaceThenList", "[^ z]:\n-", {.footnotes = "[(' z', '', (1, 1, 0)), ]"}},
    {"InterruptsParagraph",
     "e\n[^1]:\n\n    [[]]",
     {.links = "[('[[]]', 'wiki', '', None, None, (4, 5, 13)), ]",
      .footnotes = "[('1', '', (2, 1, 2)), ]"}},
    {"InterruptionLeavesNoSetextHeading", "c\n[^1]:\n-", {.footnotes = "[('1', '', (2, 1, 2)), ]"}},
    {"InterruptsParagraphInCodeSpan",
     "` #g\n[^b]:`",
     {.tags = "['g', ]", .footnotes = "[('b', '`', (2, 1, 5)), ]"}},
    {"InterruptionEndsCodeSpan", "`\n[^1]:`", {.footnotes = "[('1', '`', (2, 1, 2)), ]"}},
    {"EmptyLabelIsLinkDefinition", "[^]:[]()", {}},
    {"ListAfterMarkerCountsTabsFromIt",
     "[^1]: - \t)",
     {.footnotes = "[('1', '- \\t)', (1, 1, 0)), ]"}},
    {"MetadataBlockAfterMarker",
     "[^1]:---\n!\n---",
     {.headings = "[(2, '!', '', (1, 3)), ]", .footnotes = "[('1', '', (1, 1, 0)), ]"}},
};
INSTANTIATE_TEST_SUITE_P(Footnotes, ReferenceBlocks, ::testing::ValuesIn(kFootnotes),
                         [](const auto& info) { return std::string(info.param.name); });

// Metadata blocks: at any unindented block start, not as a paragraph
// interruption; the first line may not close; the closing line allows
// trailing spaces only.
const Case kMetadata[] = {
    {"AfterBlankLine", "\n---\n#g\n---", {}},
    {"AfterHeading",
     "# H\n---\n#t\n---",
     {.title = "'H'", .headings = "[(1, 'H', 'h', (0, 4)), ]"}},
    {"AfterListItem", "- a\n---\nb\n---\n#t", {.tags = "['t', ]"}},
    {"NotInParagraph",
     "a\n---\nb\n---\n#t",
     {.tags = "['t', ]", .headings = "[(2, 'a', 'a', (0, 2)), (2, 'b', 'b', (2, 5)), ]"}},
    {"FirstLineClosing",
     "---\n...\n---",
     {.front_matter = "''", .headings = "[(2, '...', '', (1, 3)), ]"}},
    {"ClosingWithTab",
     "---\n[[]]\n---\t",
     {.links = "[('[[]]', 'wiki', '', None, None, (2, 1, 4)), ]",
      .headings = "[(2, '[[]]', '', (1, 3)), ]"}},
    {"ClosingWithTabCaret", "---\n^\n---\t", {.headings = "[(2, '^', '', (1, 3)), ]"}},
    {"AfterLinkDefinitions", "[r]:\"\n---\n#t\n---", {}},
};
INSTANTIATE_TEST_SUITE_P(Metadata, ReferenceBlocks, ::testing::ValuesIn(kMetadata),
                         [](const auto& info) { return std::string(info.param.name); });

// Tables: the header's columns come from its pipes, a pipe-led header
// interrupts a paragraph, a pipe after a backslash never splits cells.
const Case kTables[] = {
    // A delimiter row's indentation counts from the end of the container
    // markers, where a tab a container took part of counts for nothing.
    {"DelimiterRowAfterQuoteMarkerTab", ">a|\n>\t  -|\n\t[[]]", {}},
    {"DelimiterRowAfterTabTakenByItem", "* -|-\n\t  -|-\n\t\t> ^a", {}},
    {"PipeHeaderInterruptsParagraph", ";\n|||\n-|-\na||[]()", {}},
    {"InterruptionLeavesNoSetextHeading", ".\n|||\n-|-\n=", {}},
    {"PipeAfterBackslashesIsLiteral",
     "r|||\n-|-|-\n\\\\|||[]()",
     {.links = "[('[]()', 'md', '', None, None, (3, 6, 16)), ]"}},
    {"LonePipeHeaderHasNoColumn", "|\n-|\n-", {.headings = "[(2, '|\\n-|', '-', (0, 3)), ]"}},
    {"HeaderNeedsAPipe", "b\n|-\n-", {.headings = "[(2, 'b\\n|-', 'b-', (0, 3)), ]"}},
    {"IndentedFenceWithBacktickBeforeNewlineContinuesTable",
     "-||:\n-|-|:\n    ```\r[]()`",
     {.links = "[('[]()', 'md', '', None, None, (3, 9, 19)), ]"}},
    {"LonePipeRowEndsTable",
     "|a|b\n-|-\n|\n[]()",
     {.links = "[('[]()', 'md', '', None, None, (4, 1, 11)), ]"}},
    {"FormFeedLineEndsTable",
     "|||\n-|-\n\x0c\n[|]()",
     {.links = "[('[|]()', 'md', '', None, '|', (4, 1, 10)), ]"}},
    {"VerticalTabLineEndsTable",
     "|||\n-|-\n\x0b\r[|]()",
     {.links = "[('[|]()', 'md', '', None, '|', (3, 3, 10)), ]"}},
    {"IndentedFootnoteEndsTable", "-||\n-|-\n    [^1]: #g", {}},
    {"HeaderAfterLinkDefinition", "[r]:\"\na|~\n-|-\n-", {}},
    {"DefinitionIsNoHeader",
     "[r]:|||\n-|-|:\n=",
     {.title = "'-|-|:'", .headings = "[(1, '-|-|:', '--', (1, 3)), ]"}},
    {"HeaderEndingInBreakIsNoHeader",
     "-|\\\n-|-\n\t>[]()",
     {.links = "[('[]()', 'md', '', None, None, (3, 3, 10)), ]"}},
    {"LazyLineInterruptedByHeader",
     "+ d\n|||\n\t-|-\n-",
     {.headings = "[(2, '|||\\n-|-', '--', (1, 4)), ]"}},
    {"BackslashesBeforePipeInCellGo",
     "|||\n-|-\n[\\\\|]()",
     {.links = "[('[\\\\\\\\|]()', 'md', '', None, '|', (3, 1, 8)), ]"}},
    {"FormFeedLineEndsTableBeforeUnderline",
     "-||\n-|-\n\x0c\n`\n-",
     {.headings = "[(2, '`', '', (3, 5)), ]"}},
    // A lazy pipe line interrupts the paragraph only when the delimiter row
    // after it continues every container of that paragraph.
    {"LazyPipeLineBeforeRowContinuingTheItem", "- a\n|x|\n  |-|\n  -", {}},
    {"LazyPipeLineBeforeRowContinuingOuterItem",
     "- - a\n|x|\n  |-|\n    -",
     {.headings = "[(2, 'a\\n|x|\\n|-|', 'ax-', (0, 4)), ]"}},
    {"LazyPipeLineBeforeRowContinuingBothQuotes",
     "> > a\n|x|\n> > |-|\n> > -",
     {.headings = "[(2, '|-|', '-', (2, 4)), ]"}},
    {"LazyPipeLineBeforeRowContinuingOuterQuote",
     "> > a\n|x|\n> |-|\n> > -",
     {.headings = "[(2, 'a\\n|x|\\n|-|', 'ax-', (0, 4)), ]"}},
};
INSTANTIATE_TEST_SUITE_P(Tables, ReferenceBlocks, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

// HTML blocks: closing tags of the raw-text elements open blocks that end at
// a blank line; raw-text blocks end at their own closing tag only.
const Case kHtml[] = {
    {"ClosingPreAlone", "</pre>\n#", {}},
    {"ClosingScriptAlone", "</script>\n#", {}},
    {"PreEndsOnlyAtPre", "<pre\n</script>\nTitle\n=", {}},
    {"EndTagIsCaseSensitive", "<pre>\n</PRE>\n# In", {}},
    {"FormFeedAfterTag", "<e>\x0c\n#", {}},
    {"VerticalTabAfterName", "<pre\x0b[]()", {}},
    {"LoneCarriageReturnStaysInBlock", "<?>\r#", {}},
};
INSTANTIATE_TEST_SUITE_P(Html, ReferenceBlocks, ::testing::ValuesIn(kHtml),
                         [](const auto& info) { return std::string(info.param.name); });

// Leaf and container details: code lines run to "\n" only, task markers
// belong to the item, blanks include form feeds and vertical tabs.
const Case kLeaves[] = {
    {"IndentedCodeKeepsLoneCarriageReturn", "    e\r#", {}},
    {"FenceInfoRunsToNewline", "~~~\r~~~\n#", {}},
    {"HashThenVerticalTab", "#\x0b", {.title = "''", .headings = "[(1, '', '', (0, 1)), ]"}},
    {"AtxClosingNeedsSpace", "# #\t", {.title = "'#'", .headings = "[(1, '#', '', (0, 1)), ]"}},
    {"FormFeedLineIsBlank", "\x0c\n-", {}},
    {"VerticalTabLineThenIndentedCode", "\x0b\n\t#c", {}},
    {"TaskMarkerAloneStartsEmptyItem", "- [ ]\n  -", {}},
    {"EmptyItemEndsAtFormFeedLine", "+\n  \x0c\n    [[]]", {}},
    {"FootnoteKeepsBlankColumnsForItsDefinitions",
     "[^1]:[r]:>\n        \n        []()",
     {.links = "[('[]()', 'md', '', None, None, (3, 9, 28)), ]",
      .footnotes = "[('1', '[r]:>', (1, 1, 0)), ]"}},
    {"ItemKeepsBlankColumnsForItsDefinitions",
     "1. [^]:;\n       \n       []()",
     {.links = "[('[]()', 'md', '', None, None, (3, 8, 24)), ]"}},
    // A line of blanks that continues a paragraph of definitions ends it at
    // the blank line after it: what follows is indented code in the item.
    {"DefinitionBlankColumnsThenBlankLineHideLink", "- [a]:b\n      \n\n      [x](y)", {}},
    {"DefinitionBlankColumnsThenBlankLineHideTag", "- [a]:b\n      \n\n      #t", {}},
    {"DefinitionBlankColumnsThenBlankLineHideWikiLink", "- [a]:b\n      \n\n      [[w]]", {}},
    {"DefinitionBlankColumnsThenBlankLineHideBlockId", "- [a]:b\n      \n\n      x ^id", {}},
    {"DefinitionBlankColumnsThenBlankLineInOrderedItem", "1. [a]:b\n       \n\n       [x](y)", {}},
    {"DefinitionBlankColumnsThenBlankLineCloseFootnote",
     "[^1]:[^]:[\n        \n\ni\n=",
     {.title = "'i'",
      .headings = "[(1, 'i', 'i', (3, 5)), ]",
      .footnotes = "[('1', '[^]:[', (1, 1, 0)), ]"}},
    {"TaskMarkerAfterTabReachingCodeIndent",
     "> - \t[x] []()",
     {.links = "[('[]()', 'md', '', None, None, (1, 10, 9)), ]"}},
    {"TaskMarkerAfterSpaceAndTab",
     "> -  \t[x] []()",
     {.links = "[('[]()', 'md', '', None, None, (1, 11, 10)), ]"}},
    {"TaskMarkerAfterTwoTabs",
     "- \t\t[x] []()",
     {.links = "[('[]()', 'md', '', None, None, (1, 9, 8)), ]"}},
    {"FourSpacesBeforeBracketMakeCode", "-     [x] []()", {}},
    {"TaskMarkerThenHeadingText", "- [x] #\n  -", {.headings = "[(2, '', '', (0, 2)), ]"}},
    {"TaskMarkerHoldsNoDefinition",
     "- [ ] [1]:[]()",
     {.links = "[('[]()', 'md', '', None, None, (1, 11, 10)), ]"}},
    {"TabCarriesQuoteMarker", ">\n\t>#", {.title = "''", .headings = "[(1, '', '', (1, 2)), ]"}},
    // Columns of a tab that a quote marker ends inside count after the
    // marker: one stands for the space after it, the rest indent what
    // follows.
    {"TabBeforeQuoteMarkerLeavesSpaceInCode",
     ">[\\``\n\t> `]()",
     {.links = "[('[\\\\``\\n\\t> `]()', 'md', '', None, '`  ', (1, 2, 1)), ]"}},
    {"TabColumnsAfterQuoteMarkerMakeCode", "- >\n\t\t>  []()", {}},
    {"TabColumnsAndTabAfterQuoteMarkerMakeCode", "- >\n\t\t>\t#", {}},
    {"SpacesAndTabBeforeQuoteMarkerMakeCode", "- >\n    \t>  ^i", {}},
    {"TabColumnsAfterNestedQuoteMarkerContinueParagraph", ">>`\n>\t\t>\t-", {}},
    {"TabColumnsAfterQuoteMarkerContinueItem",
     "[^1]:>\t>\t1.\n\t>\t\t>\t []()",
     {.links = "[('[]()', 'md', '', None, None, (2, 8, 19)), ]",
      .footnotes = "[('1', '>\\t>\\t1.', (1, 1, 0)), ]"}},
    {"DefinitionWithVerticalTab", "[r]:\x0b[]()", {}},
    {"DefinitionThenFourBlankColumns",
     "[r]:\"\n    \n=",
     {.title = "''", .headings = "[(1, '', '', (1, 3)), ]"}},
    {"DefinitionThenTabLineThenLazyText",
     "[r]:\"\n\t\n\t[]()",
     {.links = "[('[]()', 'md', '', None, None, (3, 2, 9)), ]"}},
    {"ItemOfDefinitionsOutlivesBlankLines",
     "- [r]:>\n\n\r    #",
     {.title = "''", .headings = "[(1, '', '', (2, 3)), ]"}},
    {"BlankLineBreakCountsIndentation",
     "\x0b>\n\t\x0b\n|\n-",
     {.headings = "[(2, '>\\n\\t\\x0b\\n|', '', (0, 4)), ]"}},
    {"SpaceThenVerticalTabLineBreaks",
     "|\n \x0b\n]\n-",
     {.headings = "[(2, '|\\n \\x0b\\n]', '-', (0, 4)), ]"}},
    {"TabThenFormFeedLineBreaks",
     "]\n\t\x0c\n$\n-",
     {.headings = "[(2, ']\\n\\t\\x0c\\n$', '', (0, 4)), ]"}},
    // A declaration left open in a quoted setext heading ends at the ">"
    // before the underline, so the lines it spans start no text of the
    // heading: they are cut whole.
    {"DeclarationEndsAtUnderlineQuoteMarker",
     ">_<!l\n  <\n>-",
     {.headings = "[(2, '_<!l\\n <', '_l-', (0, 3)), ]"}},
    {"DeclarationOverLazyLineEndsAtUnderline",
     "> a <!x\n b\n> -",
     {.headings = "[(2, 'a <!x\\n b', 'a-x-b', (0, 3)), ]"}},
    {"DeclarationEndsAtUnderlineOfQuoteInItem",
     "- > a <!x\n b\n  > -",
     {.headings = "[(2, 'a <!x\\n b', 'a-x-b', (0, 3)), ]"}},
    // A comment needs its own end: the quote marker does not close it.
    {"CommentOpenAtUnderlineStaysText",
     "> a <!-- x\n b\n> -",
     {.headings = "[(2, 'a <!-- x\\nb', 'a----xb', (0, 3)), ]"}},
    {"BlankLineBreakInQuoteStartsAtMarkerSpace",
     "> a\n> \t\x0b\n> b\n> -",
     {.headings = "[(2, 'a\\n \\t\\x0b\\nb', 'a-b', (0, 4)), ]"}},
    {"FootnoteShapeIndentedAfterDefinitionIsDefinition",
     "[^]:>\n    [^1]:[]()\xF0\x9F\x98\x80",
     {}},
    {"FootnoteShapeAfterDefinitionThenUnderline", "[^]:_\n\t[^1]:$\n-", {}},
    {"FootnoteShapeAfterUnfinishedTitle", "[r]:\"\n    [^1]:\\\n-", {}},
    {"FootnoteShapeDefinitionNamesNoLink", "[r]: /a\n    [^1]: b\n\n[^1] x [q][^1] [^1][]", {}},
    {"DisplayMathAfterUnfinishedTitle",
     "[r]:\"\n$$\xE6\x97\xA5\n$$[\n-",
     {.headings = "[(2, '$$\xE6\x97\xA5\\n[', '\xE6\x97\xA5', (1, 4)), ]"}},
    {"DisplayMathThenCarriageReturn",
     "[r]:\"\n$$$$\r\\\n-",
     {.headings = "[(2, '$$$$\\n\\\\', '', (1, 3)), ]"}},
    {"VerticalTabLineAfterDefinitionStartsAtTheTab",
     "[r]:\"\n$$$$\x0b\n-",
     {.headings = "[(2, '', '', (1, 3)), ]"}},
    {"BlankColumnsAfterDefinitionBreak",
     "[r]: /a\n     \nb\n-",
     {.headings = "[(2, 'b', 'b', (1, 4)), ]"}},
    {"BlankColumnsLazilyAfterQuotedDefinition", ">[r]:\"\n$$$$\n->\n-", {}},
    {"LazyUnderlineIsNoDestination",
     "[^z]:[^]:\n=\n\t=",
     {.title = "'[^]:\\n='",
      .headings = "[(1, '[^]:\\n=', '', (0, 3)), ]",
      .footnotes = "[('z', '[^]:', (1, 1, 0)), ]"}},
    {"LazyDashesAreNoDestination", "> [r]:\n--\n\n[x][r]", {}},
    // Indentation counts from the markers of the containers a lazy line
    // continues: the item takes four columns here, the footnote none.
    {"LazyUnderlineAfterItemIndentEndsDefinitions",
     "-\t[^1]:[a]:\n    =\n        \t\n\t    \t^i",
     {}},
    {"IndentedLazyUnderlineIsDestination", "> [r]:\n    =\n\n[x][r]", {}},
    {"CodeSpanTakesBlanksEndingAtxHeading",
     "[^e]:# `c`\x0b\re",
     {.title = "'`c`'",
      .headings = "[(1, '`c`', 'c', (0, 1)), ]",
      .footnotes = "[('e', '#     \\re', (1, 1, 0)), ]"}},
    {"CodeSpanTakesFormFeedEndingAtxHeading",
     "[^1]:#\t` `\x0c\r+",
     {.title = "'` `'",
      .headings = "[(1, '` `', '-', (0, 1)), ]",
      .footnotes = "[('1', '#\\t    \\r+', (1, 1, 0)), ]"}},
    {"ClosingHashesKeepBlanksOutOfCodeSpan",
     "[^1]:# `c`\x0b #\r+",
     {.title = "'`c`'",
      .headings = "[(1, '`c`', 'c', (0, 1)), ]",
      .footnotes = "[('1', '#    \\x0b #\\r+', (1, 1, 0)), ]"}},
};
INSTANTIATE_TEST_SUITE_P(Leaves, ReferenceBlocks, ::testing::ValuesIn(kLeaves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
