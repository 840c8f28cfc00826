// Whole event streams of texts where headings, other leaves and containers
// follow and hold one another. A container links its children where a leaf
// keeps its lines, and an ATX heading may keep its one line in its block:
// each case shows the blocks nested, continued and closed where they should
// be, and every heading's text at its own bytes.
#include <gtest/gtest.h>

#include <string>

#include "markdown/markdown.hpp"

namespace quenbrix::markdown {
namespace {

// One event a line: its range, "+Tag" or "-Tag" for Start and End (with
// the heading level), the text of Text events, or the event's kind.
std::string render(std::string_view text) {
  static const char* const kTags[] = {
      "None",   "Paragraph", "Heading", "BlockQuote", "CodeBlock", "HtmlBlock", "List",
      "Item",   "Footnote",  "Table",   "TableHead",  "TableRow",  "TableCell", "Emphasis",
      "Strong", "Strike",    "Link",    "Image",      "Metadata"};
  Parser parser(text, Options::notes());
  std::string out;
  Event ev;
  while (parser.next(ev)) {
    out += std::to_string(ev.start) + ".." + std::to_string(ev.end) + " ";
    switch (ev.kind) {
      case EventKind::Start:
      case EventKind::End:
        out += ev.kind == EventKind::Start ? "+" : "-";
        out += kTags[static_cast<int>(ev.tag)];
        if (ev.tag == Tag::Heading) out += std::to_string(ev.level);
        break;
      case EventKind::Text:
        out += "'" + std::string(ev.text) + "'";
        break;
      case EventKind::SoftBreak:
        out += "SoftBreak";
        break;
      case EventKind::Rule:
        out += "Rule";
        break;
      case EventKind::TaskListMarker:
        out += "TaskListMarker";
        break;
      default:
        out += "other";
        break;
    }
    out += "\n";
  }
  return out;
}

struct TreeCase {
  const char* name;
  const char* markdown;
  const char* events;
};

class BlockTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(BlockTree, Events) {
  EXPECT_EQ(render(GetParam().markdown), GetParam().events) << GetParam().markdown;
}

const TreeCase kTreeCases[] = {
    {"EmptyHeadingsInARow", "#\n\n##\n#",
     "0..2 +Heading1\n0..2 -Heading1\n3..6 +Heading2\n3..6 -Heading2\n6..7 +Heading1\n6..7 "
     "-Heading1\n"},
    {"HeadingTextTrimmed", "#\ta #\n  ## b ##  \n### c#\n",
     "0..6 +Heading1\n2..3 'a'\n0..6 -Heading1\n8..18 +Heading2\n11..12 'b'\n8..18 "
     "-Heading2\n18..25 +Heading3\n22..24 'c#'\n18..25 -Heading3\n"},
    // A heading closes the paragraph before it; a setext heading keeps its
    // lines as a paragraph does.
    {"AtxAfterSetextAndParagraph", "a\n=\n# b\nc\n# d",
     "0..4 +Heading1\n0..1 'a'\n0..4 -Heading1\n4..8 +Heading1\n6..7 'b'\n4..8 -Heading1\n8..10 "
     "+Paragraph\n8..9 'c'\n8..10 -Paragraph\n10..13 +Heading1\n12..13 'd'\n10..13 -Heading1\n"},
    // The open leaf under a container is not taken for a container: the
    // next line opens a block of its own, or continues the paragraph.
    {"HeadingThenParagraphInQuote", "> # a\n> b\nc\n",
     "0..12 +BlockQuote\n2..6 +Heading1\n4..5 'a'\n2..6 -Heading1\n8..12 +Paragraph\n8..9 "
     "'b'\n9..10 SoftBreak\n10..11 'c'\n8..12 -Paragraph\n0..12 -BlockQuote\n"},
    {"HeadingsInItems", "- # a\n  # b\n- #\n\n  c\n",
     "0..21 +List\n0..12 +Item\n2..6 +Heading1\n4..5 'a'\n2..6 -Heading1\n8..12 +Heading1\n10..11 "
     "'b'\n8..12 -Heading1\n0..12 -Item\n12..21 +Item\n14..16 +Heading1\n14..16 -Heading1\n19..21 "
     "+Paragraph\n19..20 'c'\n19..21 -Paragraph\n12..21 -Item\n0..21 -List\n"},
    {"QuoteInItemAfterHeading", "1. # h\n   > q\n   >\n   # i\n",
     "0..26 +List\n0..26 +Item\n3..7 +Heading1\n5..6 'h'\n3..7 -Heading1\n10..19 "
     "+BlockQuote\n12..14 +Paragraph\n12..13 'q'\n12..14 -Paragraph\n10..19 -BlockQuote\n22..26 "
     "+Heading1\n24..25 'i'\n22..26 -Heading1\n0..26 -Item\n0..26 -List\n"},
    {"TaskMarkerBeforeHeadingText", "- [ ] # x\n",
     "0..10 +List\n0..10 +Item\n2..5 TaskListMarker\n6..9 '# x'\n0..10 -Item\n0..10 -List\n"},
    {"CodeAndBreakBetweenHeadings", "# a\n    code\n---\n## b\n",
     "0..4 +Heading1\n2..3 'a'\n0..4 -Heading1\n8..13 +CodeBlock\n8..13 'code\n'\n8..13 "
     "-CodeBlock\n13..17 Rule\n17..22 +Heading2\n20..21 'b'\n17..22 -Heading2\n"},
};

INSTANTIATE_TEST_SUITE_P(Texts, BlockTree, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quenbrix::markdown
