// The events of code, HTML and metadata blocks, whatever the block pass
// stored: lines that follow each other in the input share one segment. An
// HTML block yields one event a line; a code or metadata block one event
// for each run of lines that follow each other in the input, up to a
// carriage return (a tab's padding apart). Line endings, padding and
// containers come out as they stand.
#include <gtest/gtest.h>

#include <string>

#include "markdown/internal.hpp"
#include "markdown/markdown.hpp"

namespace quenbrix::markdown {
namespace {

// The events of code, HTML and metadata blocks: "+" and "-" for their
// Start and End, and the range and text of each event between them.
std::string literal_events(std::string_view text) {
  Parser parser(text, Options::notes());
  std::string out;
  Event ev;
  bool in_block = false;
  while (parser.next(ev)) {
    const bool literal =
        ev.tag == Tag::CodeBlock || ev.tag == Tag::HtmlBlock || ev.tag == Tag::MetadataBlock;
    if ((ev.kind == EventKind::Start || ev.kind == EventKind::End) && literal) {
      in_block = ev.kind == EventKind::Start;
      out += std::string(in_block ? "+" : "-") + std::to_string(ev.start) + ".." +
             std::to_string(ev.end) + "\n";
    } else if (in_block) {
      out += (ev.kind == EventKind::Html ? "h " : "t ") + std::to_string(ev.start) + ".." +
             std::to_string(ev.end) + " '" + std::string(ev.text) + "'\n";
    }
  }
  return out;
}

struct LiteralCase {
  const char* name;
  const char* markdown;
  const char* events;
};

class LiteralBlock : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralBlock, Events) {
  EXPECT_EQ(literal_events(GetParam().markdown), GetParam().events) << GetParam().markdown;
}

const LiteralCase kLiteralCases[] = {
    {"FenceLines", "```\na\n\nb\n```\n", "+0..13\nt 4..9 'a\n\nb\n'\n-0..13\n"},
    // "\r\n" is read as "\n" at its own range, after the line's text; a lone
    // "\r" stays inside its line.
    {"FenceCrLfAndLoneCr", "```\na\r\n\r\nb\rc\nd\r\n```",
     "+0..19\nt 4..5 'a'\nt 5..7 '\n'\nt 7..9 '\n'\nt 9..13 'b\rc\n'\nt 13..14 'd'\nt 14..16 "
     "'\n'\n-0..19\n"},
    // The last line of an unclosed fence ends the text: its line feed is
    // empty.
    {"FenceToTextEnd", "~~~\na\nb", "+0..7\nt 4..6 'a\n'\nt 6..7 'b'\nt 7..7 '\n'\n-0..7\n"},
    // The fence's indentation is taken from its lines: a line it is taken
    // from no longer follows the one before it in the input.
    {"IndentedFence", "  ```\n  a\n b\nc\n  ```",
     "+2..20\nt 8..10 'a\n'\nt 11..15 'b\nc\n'\n-2..20\n"},
    // A tab partly used by the item's indentation leaves its other columns
    // as spaces before the line.
    {"TabPaddingInItem", "-  ```\n\ta\n\tb\n   ```",
     "+3..19\nt 7..8 ' '\nt 8..10 'a\n'\nt 10..11 ' '\nt 11..13 'b\n'\n-3..19\n"},
    {"FenceInQuote", "> ```\n> a\n>\n> b\nc",
     "+2..16\nt 8..10 'a\n'\nt 11..12 '\n'\nt 14..16 'b\n'\n-2..16\n"},
    {"IndentedCodeWithoutTrailingBlanks", "    a\n\n    b\n\n\nc",
     "+4..13\nt 4..7 'a\n\n'\nt 11..13 'b\n'\n-4..13\n"},
    // Empty lines join the line before them and are cut again at the
    // block's end, a blank "\r\n" among them.
    {"IndentedCodeEmptyLinesJoined", "    a\n\n\n    b\n\n\r\n\nc",
     "+4..14\nt 4..8 'a\n\n\n'\nt 12..14 'b\n'\n-4..14\n"},
    {"IndentedCodeBlankTailInOneSegment", "    a\r\n    b\n\n  \n\n",
     "+4..13\nt 4..5 'a'\nt 5..7 '\n'\nt 11..13 'b\n'\n-4..13\n"},
    {"HtmlBlockLines", "<div>\na\r\nb\n\nc",
     "+0..11\nh 0..6 '<div>\n'\nh 6..7 'a'\nh 7..9 '\n'\nh 9..11 'b\n'\n-0..11\n"},
    // A block opened by one kind 1 tag ends only at its own closing tag,
    // however many lines its first segment spans.
    {"ScriptEndsAtItsOwnTag", "<script>\n</pre>\nx\n</script>\ny",
     "+0..28\nh 0..9 '<script>\n'\nh 9..16 '</pre>\n'\nh 16..18 'x\n'\nh 18..28 "
     "'</script>\n'\n-0..28\n"},
    // The kind 1 tag is read from the first line up to its line ending, a
    // lone "\r" included.
    {"ScriptOpenerBeforeLoneCr", "<script\rx\ny </script>\nz",
     "+0..22\nh 0..10 '<script\rx\n'\nh 10..22 'y </script>\n'\n-0..22\n"},
    // A block ends at its marker on a later line of its first segment, in a
    // container too.
    {"CommentEndsOnALaterLineInQuote", "> <!--a\n> b\n> c -->\n> d",
     "+2..20\nh 2..8 '<!--a\n'\nh 10..12 'b\n'\nh 14..20 'c -->\n'\n-2..20\n"},
    {"CommentInQuoteThenLazyParagraph", "> <!--\n> a\nb",
     "+2..11\nh 2..7 '<!--\n'\nh 9..11 'a\n'\n-2..11\n"},
    {"Metadata", "---\na: 1\r\nb: 2\n---\n",
     "+0..19\nt 4..8 'a: 1'\nt 8..10 '\n'\nt 10..15 'b: 2\n'\n-0..19\n"},
    // In a container a metadata block opens only when some later line of
    // the text starts with a closing line; it ends at the first line that
    // does not continue the container. Past the last such closing line no
    // "---" opens one.
    {"MetadataInQuoteBeforeAndAfterTheLastClosingLine", ">---\n>a\n---\n>---\n>b\n",
     "+1..8\nt 6..8 'a\n'\n-1..8\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LiteralBlock, ::testing::ValuesIn(kLiteralCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A block of many lines gives all of them, in order, each event a view of
// the input at its own range.
TEST(LongLiteralBlock, EveryLineAtItsBytes) {
  struct Long {
    const char* open;
    const char* line;
  };
  const Long kinds[] = {{"```\n", "x\n"}, {"<!--\n", "x\n"}, {"", "    x\n"}};
  constexpr std::size_t kLines = 100000;
  std::string want;
  for (std::size_t i = 0; i < kLines; ++i) want += "x\n";
  for (const Long& k : kinds) {
    const std::string open = k.open;
    std::string text = open;
    for (std::size_t i = 0; i < kLines; ++i) text += k.line;
    Parser parser(text, Options::notes());
    Event ev;
    std::string got;
    std::size_t last_end = 0;
    while (parser.next(ev)) {
      if (ev.kind != EventKind::Text && ev.kind != EventKind::Html) continue;
      if (ev.start < open.size()) continue;  // the "<!--" line
      ASSERT_GE(ev.start, last_end) << k.line;
      ASSERT_EQ(ev.text, std::string_view(text).substr(ev.start, ev.end - ev.start)) << k.line;
      last_end = ev.end;
      got += ev.text;
    }
    EXPECT_EQ(got, want) << k.line;
  }
}

// The lines of a top-level fence, HTML or metadata block share one
// segment, "\r\n" and blank lines among them: the block pass holds no more
// for a thousand lines than for one.
TEST(LongLiteralBlock, TopLevelBlockHoldsOneSegment) {
  for (const std::string open : {"```\n", "<div>\n", "---\n"}) {
    const std::string line = open == "<div>\n" ? "a\r\nb\n" : "a\r\nb\n\n";
    std::string text = open;
    for (int i = 0; i < 1000; ++i) text += line;
    if (open != "<div>\n") text += open;
    detail::Document doc;
    doc.src = text;
    doc.options = Options::notes();
    detail::parse_blocks(doc);
    EXPECT_EQ(doc.segs.size(), 1u) << open;
  }
}

// Empty lines after a line of indented code join its segment: a block
// followed by thousands of them holds no more than one followed by none.
TEST(LongLiteralBlock, IndentedCodeEmptyLinesShareASegment) {
  for (const std::string tail : {"", "    b\n"}) {
    std::string text = "    a\n" + std::string(1000, '\n') + tail;
    detail::Document doc;
    doc.src = text;
    doc.options = Options::notes();
    detail::parse_blocks(doc);
    EXPECT_EQ(doc.segs.size(), tail.empty() ? 1u : 2u) << tail;
    EXPECT_EQ(literal_events(text), tail.empty() ? "+4..6\nt 4..6 'a\n'\n-4..6\n"
                                                 : "+4..1012\nt 4..1006 '" + text.substr(4, 1002) +
                                                       "'\nt 1010..1012 'b\n'\n-4..1012\n");
  }
}

}  // namespace
}  // namespace quenbrix::markdown
