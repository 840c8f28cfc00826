// Inline Markdown forms whose reading decides note facts: the Markdown links
// a note holds (destination and the alias taken from their text) and the
// tags that code spans hide. Each case pins the reading of one rule of the
// inline pass: flanking white space and punctuation, backtick runs, line
// endings inside code spans, link destinations and labels, raw HTML forms,
// line ends, strikethrough and footnote references.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "parser/parser.hpp"

namespace qp = quenbrix::parser;

namespace {

struct MdLink {
  std::string target;
  std::optional<std::string> alias;
};

struct InlineCase {
  const char* name;
  std::string source;
  std::vector<MdLink> links;      // the "md" links, in order
  std::vector<std::string> tags;  // every tag, in order
};

void PrintTo(const InlineCase& c, std::ostream* os) { *os << c.name; }

class ReferenceInlines : public ::testing::TestWithParam<InlineCase> {};

TEST_P(ReferenceInlines, FactsFollowTheInlineRules) {
  const InlineCase& c = GetParam();
  const qp::NoteFacts facts = qp::parse_note(c.source);
  std::vector<const qp::NoteLink*> md;
  for (const qp::NoteLink& l : facts.links)
    if (l.kind == "md") md.push_back(&l);
  ASSERT_EQ(md.size(), c.links.size()) << c.source;
  for (std::size_t i = 0; i < md.size(); ++i) {
    EXPECT_EQ(md[i]->target, c.links[i].target) << c.source;
    EXPECT_EQ(md[i]->alias, c.links[i].alias) << c.source;
  }
  EXPECT_EQ(facts.tags, c.tags) << c.source;
}

const std::optional<std::string> none;

INSTANTIATE_TEST_SUITE_P(
    Table, ReferenceInlines,
    ::testing::Values(
        // Flanking: U+2028, U+000B count as white space; a symbol new in
        // Unicode 16 counts as an ordinary character.
        InlineCase{"LineSeparatorIsWhiteSpace", "[*\u2028*]()", {{"", "*\u2028*"}}, {}},
        InlineCase{"VerticalTabIsWhiteSpace", "[*\va*](x)", {{"x", "*\va*"}}, {}},
        InlineCase{"NewSymbolIsNoPunctuation", "[_a_\U0001FA89](x)", {{"x", "_a_\U0001FA89"}}, {}},
        // Backtick runs: an unmatched run does not hide later spans of the
        // same length.
        InlineCase{"CodeAfterUnmatchedRunInLink", "`` `n`[`c`]()", {{"", "c"}}, {}},
        InlineCase{"CodeAfterUnmatchedRunHidesTag", "`` `a` ` #b`", {}, {}},
        // Line endings inside code spans.
        InlineCase{"CrLfInCodeGivesTwoSpaces", "[`\r\n`]()", {{"", "  "}}, {}},
        InlineCase{"CodeKeepsContinuationIndent", "[`a\n   b`](x)", {{"x", "a    b"}}, {}},
        InlineCase{"CodeSkipsListIndentOnly", "- [`a\n     b`](x)", {{"x", "a    b"}}, {}},
        InlineCase{"CodeLineOfBlanksBeforeCloser", "1. [`\n  `a](b)", {{"b", " a"}}, {}},
        InlineCase{"CodeKeepsLineOfFormFeed", "[`\n\f\r`]()", {{"", "\f"}}, {}},
        InlineCase{"CodeKeepsLineOfVerticalTabs", "[`a\n\v\f\rb`]()", {{"", "a \v\f b"}}, {}},
        InlineCase{"CodeDropsTabTakenByList", "1. [`a\n\tb`](c)", {{"c", "a b"}}, {}},
        // Container indentation counts a tab to the next multiple of four
        // columns, also after an earlier tab on the line.
        InlineCase{"CodeKeepsTabBeyondNestedItems", "1. -\t[`\n\t\t\t`]()", {{"", " \t"}}, {}},
        InlineCase{"CodeDropsTabTakenByFootnoteInItem",
                   "-   [^1]:[`\n\t\t\u2028`]()",
                   {{"", " \u2028"}},
                   {}},
        InlineCase{"CodeDropsTabTakenByItemInQuote", ">-\t[`\n\t>\t[`]()", {{"", " ["}}, {}},
        InlineCase{
            "CodeKeepsSpaceAfterQuoteMarkerEndingTab", "1.\t>[`\n\t\t> `]()", {{"", "  "}}, {}},
        InlineCase{"CodeDropsSpaceAfterNestedQuoteMarker", ">>[`\n  \t>\t> `]()", {{"", " "}}, {}},
        InlineCase{"CodeInTableCellUnescapesPipe", "| [`a\\|b`](c) |\n|---|", {{"c", "a|b"}}, {}},
        InlineCase{"DoubleBackslashPipeInTableCell", "[\\\\|]()||\n-|-", {{"", "|"}}, {}},
        InlineCase{"DoubleBackslashPipeInTableDestination", "[](\\\\|)||\n-|-", {{"|", none}}, {}},
        InlineCase{"DoubleBackslashPipeEscapesTitleEnd", "[](a\\|b \"t\\\\|\")||\n-|-", {}, {}},
        InlineCase{"DoubleBackslashPipeInTableBody", "|||\n-|-\n[a\\\\|[]]()", {{"", "a|[]"}}, {}},
        // Destinations, titles and reference definitions.
        InlineCase{"TitleRightAfterAngleDestination", "[a](<b>\"t\")", {{"b", "a"}}, {}},
        InlineCase{"VerticalTabBeforeDefinitionDestination", "[x]:\v[]()", {}, {}},
        InlineCase{"FormFeedAroundDestination", "[a](\v/u\f)", {{"/u", "a"}}, {}},
        InlineCase{"DeleteInBareDestination",
                   "[a](b\x7f"
                   "c)",
                   {{"b\x7f"
                     "c",
                     "a"}},
                   {}},
        InlineCase{"FootnoteLabelIsNoReferenceLabel", "[[a][^b]](c)\n\n[a]: /u", {}, {}},
        InlineCase{"CaretOverLineMakesReferenceDefinition", "[^\n]:[]()", {}, {}},
        InlineCase{
            "FootnoteFormIsNoReferenceLabel", "[^a\nb]: /u\n\n[[^a b]](c)", {{"c", "[^a b]"}}, {}},
        InlineCase{"LabelOverTwoLineEndingsIsNoLabel", "[[a][a\n\v\nb]](c)\n\n[a]: /u", {}, {}},
        InlineCase{"DefinitionLabelOverTwoLineEndings",
                   "[a\n\f\nb]: /u\n\n[[a b]](c)",
                   {{"c", "[a b]"}},
                   {}},
        InlineCase{"CaretAloneIsAReferenceLabel", "[^]: /u\n\n[[^]](c)", {}, {}},
        // ASCII letters do not count toward the length limit of a label.
        InlineCase{"LongAsciiLabel",
                   "[" + std::string(1200, 'a') + "]: /u\n\n[[" + std::string(1200, 'a') + "]](c)",
                   {},
                   {}},
        // Raw HTML inside link text.
        InlineCase{"ClosingTagOverLineIsText", "[a</b\n\t>](c)", {{"c", "a</b >"}}, {}},
        InlineCase{"CdataEndsAtFirstBracketRun", "[a<![CDATA[x]>](c)", {{"c", "a"}}, {}},
        InlineCase{"UnquotedValueHoldsTab", "[a<b c=d\te=f>](g)", {{"g", "a<b c=d\te=f>"}}, {}},
        InlineCase{"DeclarationEndsAtQuoteMarker", "> [a <!ab\n> c](d)", {{"d", "a c"}}, {}},
        // The underline of a setext heading counts too: its quote marker
        // ends the declaration, which takes the rest of the heading.
        InlineCase{"DeclarationEndsAtUnderlineQuoteMarker", "> [<!x]()\n> =", {}, {}},
        InlineCase{"UnderlineWithoutQuoteMarkerLeavesDeclarationOpen",
                   "- [<!x]()\n  =",
                   {{"", "<!x"}},
                   {}},
        // An escape that opens a line of a link title escapes nothing: the
        // quote after its backslash closes the title.
        InlineCase{"EscapeOpeningTitleLine", "[a](b \"\n\\\")", {{"b", "a"}}, {}},
        InlineCase{"EscapedBackslashOpeningTitleLine", "[a](b \"\n\\\\\")", {}, {}},
        // Line ends: tabs and form feeds before a line ending.
        InlineCase{"TabsMakeHardBreak", "[a\t\t\nb](c)", {{"c", "a b"}}, {}},
        InlineCase{"FormFeedBeforeLineEndIsDropped", "[\f\n]()", {{"", " "}}, {}},
        // A backslash break that ends link text is a backslash when the text
        // holds a delimiter run, matched or not; otherwise it stays a break.
        InlineCase{"BackslashAfterStarEndingLinkText", "[*\\\n]()", {{"", "*\\"}}, {}},
        InlineCase{"BackslashAfterUnderscoreEndingLinkText", "[_\\\n]()", {{"", "_\\"}}, {}},
        InlineCase{"BackslashAfterTildeEndingLinkText", "[~\\\n]()", {{"", "~\\"}}, {}},
        InlineCase{"BackslashAfterEmphasisEndingLinkText", "[*a*\\\n]()", {{"", "a\\"}}, {}},
        InlineCase{"BackslashAfterEmphasisInsideLink", "*[*\\\n]()*", {{"", "*\\"}}, {}},
        InlineCase{"BackslashBreakEndingPlainLinkText", "[a\\\n]()", {{"", "a "}}, {}},
        InlineCase{"BackslashBreakInsideEmphasisInLink", "[*\\\nb*]()", {{"", " b"}}, {}},
        InlineCase{"BackslashBreakAfterIntrawordUnderscore", "[a_b\\\n]()", {{"", "a_b "}}, {}},
        InlineCase{"BackslashBreakAfterRunInsideImage", "[![*](x)\\\n]()", {{"", "* "}}, {}},
        // NUL stays as it is.
        InlineCase{
            "NulKeptInLinkText", std::string("[a\0b](c)", 8), {{"c", std::string("a\0b", 3)}}, {}},
        // Strikethrough.
        InlineCase{"TildeCloserBlocksEarlierOpeners", "[~a~~a~]()", {{"", "~a~~a~"}}, {}},
        InlineCase{"DoubleTildeOpensBeforePunctuation", "[a~~.b~~](c)", {{"c", "a.b"}}, {}},
        // A tilde closer that found no opener keeps later tilde closers from
        // looking below it, also once emphasis has turned it into text.
        InlineCase{"TildeBoundOutlivesStarEmphasis", "[~*~~***~]()", {{"", "~~~**~"}}, {}},
        InlineCase{"TildeBoundOutlivesUnderscoreEmphasis", "[~_~~___~]()", {{"", "~~~__~"}}, {}},
        // Footnote references: no bracket before one opens a link.
        InlineCase{"FootnoteClosesEarlierBrackets", "[a [^x] b](c)\n\n[^x]: y", {}, {}},
        InlineCase{"FootnoteAfterBang", "[a ![^x] b](c)\n\n[^x]: y", {}, {}},
        InlineCase{"FootnoteBeforeEmptyBrackets", "[a [^x][] b](c)\n\n[^x]: y", {}, {}},
        InlineCase{"FootnoteBeforeBlankLabel", "[^1]:[[^1][\n]]()", {}, {}},
        // Labels after "]": an escaped "[" still opens one, a blank one is
        // no label.
        InlineCase{"EscapedBracketOpensUndefinedLabel", "[^1]:[[^1]\\[_]()", {{"", "[^1][_"}}, {}},
        InlineCase{"EscapedBracketAfterDefinedLabel", "[y]:`\n[[y]\\[*]()", {{"", "[y][*"}}, {}},
        InlineCase{"EscapedBracketOpensDefinedLabel", "[[a]\\[b]](c)\n\n[b]: /u", {}, {}},
        InlineCase{"BlankLabelLeavesShortcut", "[[a][ ]](c)\n\n[a]: /u", {}, {}},
        InlineCase{
            "FootnoteLabelOverLineIsLinkLabel", "[^1]:[[^1][^\n]]()", {{"", "[^1][^ ]"}}, {}}),
    [](const ::testing::TestParamInfo<InlineCase>& info) { return std::string(info.param.name); });

}  // namespace
