// Byte ranges of events and the attributes of links, headings and code
// blocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "markdown/markdown.hpp"

namespace quenbrix::markdown {
namespace {

// Decoded strings live as long as their parser, so the parsers of a test
// run are kept.
std::vector<Event> events(std::string_view text, Options options = Options::notes()) {
  static std::vector<std::unique_ptr<Parser>> keep;
  keep.push_back(std::make_unique<Parser>(text, options));
  std::vector<Event> out;
  Event ev;
  while (keep.back()->next(ev)) out.push_back(ev);
  return out;
}

// The first event of `kind` (and `tag`, for Start events).
Event find(const std::vector<Event>& evs, EventKind kind, Tag tag = Tag::None, int nth = 0) {
  for (const Event& ev : evs)
    if (ev.kind == kind && (kind != EventKind::Start || ev.tag == tag) && nth-- == 0) return ev;
  ADD_FAILURE() << "event not found";
  return {};
}

struct RangeCase {
  const char* name;
  const char* markdown;
  EventKind kind;
  Tag tag;
  std::size_t start, end;
};

class Ranges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(Ranges, ElementRange) {
  const RangeCase& c = GetParam();
  std::vector<Event> evs = events(c.markdown);
  Event ev = find(evs, c.kind, c.tag);
  EXPECT_EQ(ev.start, c.start);
  EXPECT_EQ(ev.end, c.end);
  if (c.kind == EventKind::Start) {
    // The End event carries the same range.
    bool seen = false;
    for (const Event& e : evs)
      if (e.kind == EventKind::End && e.tag == c.tag && e.start == c.start && e.end == c.end)
        seen = true;
    EXPECT_TRUE(seen);
  }
}

const RangeCase kRangeCases[] = {
    {"CodeSpanWithBackticks", "a `b` c", EventKind::Code, Tag::None, 2, 5},
    {"CodeSpanDoubleBackticks", "x ``a`b`` y", EventKind::Code, Tag::None, 2, 9},
    {"CodeSpanAcrossLines", "a `b\nc` d", EventKind::Code, Tag::None, 2, 7},
    {"FencedBlockThroughClosingFence", "p\n\n```js\nx\n```\nq", EventKind::Start, Tag::CodeBlock, 3,
     15},
    {"FencedBlockAtEnd", "```\nx\n```", EventKind::Start, Tag::CodeBlock, 0, 9},
    {"UnclosedFenceToEnd", "~~~\nx\ny", EventKind::Start, Tag::CodeBlock, 0, 7},
    {"IndentedCode", "    x\n    y\n\nz", EventKind::Start, Tag::CodeBlock, 4, 12},
    {"InlineLinkBracketThroughParen", "see [a](b \"t\") x", EventKind::Start, Tag::Link, 4, 14},
    {"InlineLinkInBlockQuote", "> x [a\n> b](c)", EventKind::Start, Tag::Link, 4, 14},
    {"ReferenceLinkThroughLabel", "[a][r]\n\n[r]: /u", EventKind::Start, Tag::Link, 0, 6},
    {"ShortcutLink", "x [r]\n\n[r]: /u", EventKind::Start, Tag::Link, 2, 5},
    {"Image", "![a](b.png)", EventKind::Start, Tag::Image, 0, 11},
    {"Autolink", "x <http://a.b> y", EventKind::Start, Tag::Link, 2, 14},
    {"Emphasis", "a *b* c", EventKind::Start, Tag::Emphasis, 2, 5},
    // Runs that can neither open nor close are part of the text around them.
    {"InertRunsInText", "snake_case x~y 3 ~ 4", EventKind::Text, Tag::None, 0, 20},
    {"StrongInsideEmphasis", "***a***", EventKind::Start, Tag::Strong, 1, 6},
    {"Strikethrough", "a ~~b~~", EventKind::Start, Tag::Strikethrough, 2, 7},
    {"AtxHeadingFromHash", "x\n\n  ## T ##\n", EventKind::Start, Tag::Heading, 5, 13},
    {"SetextHeadingThroughUnderline", "Foo\nbar\n---\nx", EventKind::Start, Tag::Heading, 0, 12},
    {"MetadataBlock", "---\na: 1\n---\nx", EventKind::Start, Tag::MetadataBlock, 0, 13},
    {"FootnoteReference", "a[^n]\n\n[^n]: x", EventKind::FootnoteReference, Tag::None, 1, 5},
    {"FootnoteDefinition", "a\n\n[^n]: x\n", EventKind::Start, Tag::FootnoteDefinition, 3, 11},
    {"EntityText", "a &amp; b", EventKind::Text, Tag::None, 0, 2},
    {"HardBreak", "a  \nb", EventKind::HardBreak, Tag::None, 1, 4},
    {"TableCellTrimmed", "| a |  b |\n|-|-|", EventKind::Start, Tag::TableCell, 2, 3},
    {"TaskListMarker", "- [x] done", EventKind::TaskListMarker, Tag::None, 2, 5},
    {"CrLfLines", "# A\r\n\r\n[l](u)\r\n", EventKind::Start, Tag::Link, 7, 13},
    {"LoneCarriageReturn", "# A\r# B", EventKind::Start, Tag::Heading, 0, 4},
    // Unicode 15/16 data: U+1FAE8 SHAKING FACE is a symbol, so the "*" after it
    // opens before the quote; U+A7CB RAMS HORN folds to U+0264, so the labels match.
    {"EmphasisAfterNewSymbol", "\xF0\x9F\xAB\xA8*\"a\"*", EventKind::Start, Tag::Emphasis, 4, 9},
    {"ReferenceLabelNewCaseFold", "[\xEA\x9F\x8B]\n\n[\xC9\xA4]: /u", EventKind::Start, Tag::Link,
     0, 5},
};

INSTANTIATE_TEST_SUITE_P(Events, Ranges, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Plain text is skipped in blocks of bytes: every inline construct must be
// found wherever it sits, in a block or in the bytes after the last whole
// one, after and before runs of other text.
TEST(InlineScan, ConstructFoundAtEveryOffset) {
  const struct {
    const char* markdown;
    EventKind kind;
    Tag tag;
  } constructs[] = {
      {"`c`", EventKind::Code, Tag::None},
      {"*b*", EventKind::Start, Tag::Emphasis},
      {"_b_", EventKind::Start, Tag::Emphasis},
      {"~~b~~", EventKind::Start, Tag::Strikethrough},
      {"[x](y)", EventKind::Start, Tag::Link},
      {"![x](y)", EventKind::Start, Tag::Image},
      {"<http://a.b>", EventKind::Start, Tag::Link},
      {"&amp;", EventKind::Text, Tag::None},
      {"\\*", EventKind::Text, Tag::None},
      {"\n", EventKind::SoftBreak, Tag::None},
  };
  for (const auto& c : constructs) {
    for (std::size_t before = 1; before <= 40; ++before) {
      for (std::size_t after : {1, 40}) {
        // "." is punctuation, so "_" may open after it and close before it.
        const std::string text = std::string(before, '.') + c.markdown + std::string(after, '.');
        bool found = false;
        for (const Event& ev : events(text))
          found = found || (ev.kind == c.kind && ev.tag == c.tag && ev.start == before);
        EXPECT_TRUE(found) << text;
      }
    }
  }
}

TEST(LinkAttributes, TypesOfEveryLinkForm) {
  std::vector<Event> evs =
      events("[i](u) [f][r] [r][] [r] <http://x.y> <a@b.c> ![m](p)\n\n[r]: /ref \"T\"");
  std::vector<LinkType> types;
  for (const Event& ev : evs)
    if (ev.kind == EventKind::Start && (ev.tag == Tag::Link || ev.tag == Tag::Image))
      types.push_back(ev.link_type);
  EXPECT_EQ(types, (std::vector<LinkType>{LinkType::Inline, LinkType::Reference,
                                          LinkType::Collapsed, LinkType::Shortcut,
                                          LinkType::Autolink, LinkType::Email, LinkType::Inline}));
  Event ref = find(evs, EventKind::Start, Tag::Link, 1);
  EXPECT_EQ(ref.dest, "/ref");
  EXPECT_EQ(ref.title, "T");
  EXPECT_EQ(find(evs, EventKind::Start, Tag::Link, 5).dest, "a@b.c");
}

TEST(LinkAttributes, DestinationAndTitleAreDecoded) {
  struct {
    const char* markdown;
    const char* dest;
    const char* title;
  } cases[] = {
      {"[a](<x y>)", "x y", ""},
      {"[a](x\\)y \"t\\\"q\")", "x)y", "t\"q"},
      {"[a](x&amp;y 'a&quot;b')", "x&y", "a\"b"},
      {"[a](&#x41;b (p))", "Ab", "p"},
      {"[a](<>)", "", ""},
      {"[a](x\\_&amp;y)", "x_&y", ""},
      {"[a](&amp;\\_y)", "&_y", ""},
      {"> [a](x\n> \"two\n> lines\")", "x", "two\nlines"},
  };
  for (const auto& c : cases) {
    Event ev = find(events(c.markdown), EventKind::Start, Tag::Link);
    EXPECT_EQ(ev.dest, c.dest) << c.markdown;
    EXPECT_EQ(ev.title, c.title) << c.markdown;
  }
}

TEST(LinkAttributes, EveryLabelOfALongRunOfDefinitionsResolves) {
  // Thousands of definitions in one run, every seventh label defined again
  // right after: each label keeps its first destination.
  const int n = 3000;
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += "[Label " + std::to_string(i) + "]: /" + std::to_string(i) + "\n";
    if (i % 7 == 0) text += "[label " + std::to_string(i) + "]: /again\n";
  }
  text += "\n";
  for (int i = 0; i < n; ++i) text += "[label " + std::to_string(i) + "] ";
  int seen = 0;
  for (const Event& ev : events(text)) {
    if (ev.kind != EventKind::Start || ev.tag != Tag::Link) continue;
    EXPECT_EQ(ev.dest, "/" + std::to_string(seen));
    ++seen;
  }
  EXPECT_EQ(seen, n);
}

TEST(LinkAttributes, UnresolvedReferenceStaysText) {
  for (const char* md : {"[a][nope]", "[nope]", "[nope][]"}) {
    for (const Event& ev : events(md))
      EXPECT_FALSE(ev.kind == EventKind::Start && ev.tag == Tag::Link) << md;
  }
}

TEST(BlockAttributes, HeadingCodeAndListAttributes) {
  std::vector<Event> evs =
      events("Title\n=====\n\n### Three\n\n```rust  x\ncode\n```\n\n3. a\n4. b\n");
  Event h1 = find(evs, EventKind::Start, Tag::Heading);
  EXPECT_EQ(h1.level, 1);
  EXPECT_TRUE(h1.setext);
  Event h3 = find(evs, EventKind::Start, Tag::Heading, 1);
  EXPECT_EQ(h3.level, 3);
  EXPECT_FALSE(h3.setext);
  Event code = find(evs, EventKind::Start, Tag::CodeBlock);
  EXPECT_TRUE(code.fenced);
  EXPECT_EQ(code.info, "rust  x");
  Event list = find(evs, EventKind::Start, Tag::List);
  EXPECT_TRUE(list.ordered);
  EXPECT_EQ(list.start_number, 3u);
  EXPECT_TRUE(list.tight);
}

// Raw HTML over lines of a block quote: comments, processing instructions
// and declarations are the input as written, markers and all; a declaration
// ends at the first ">", a quote marker's too, the underline's of a setext
// heading included. A tag leaves the markers out.
struct RawHtmlCase {
  const char* name;
  const char* markdown;
  std::size_t start, end;
  const char* text;
};

class RawHtml : public ::testing::TestWithParam<RawHtmlCase> {};

TEST_P(RawHtml, RangeAndText) {
  const RawHtmlCase& c = GetParam();
  Event ev = find(events(c.markdown), EventKind::InlineHtml);
  EXPECT_EQ(ev.start, c.start);
  EXPECT_EQ(ev.end, c.end);
  EXPECT_EQ(ev.text, c.text);
}

const RawHtmlCase kRawHtmlCases[] = {
    {"DeclarationEndsAtMarker", "> a <!ab\n>   c", 4, 10, "<!ab\n>"},
    {"DeclarationEndsAtUnderlineMarker", "> a <!x\n b\n> -", 4, 12, "<!x\n b\n>"},
    {"DeclarationEndsAtMarkerInItem", "- > a <!x\n  > =", 6, 13, "<!x\n  >"},
    {"CommentKeepsMarkers", "> a <!-- x\n> b --> c", 4, 18, "<!-- x\n> b -->"},
    {"ProcessingInstructionKeepsIndent", "- a <? x\n   b ?>", 4, 16, "<? x\n   b ?>"},
    {"TagDropsMarkers", "> a <b\n> c=\"d\"> e", 4, 15, "<b\nc=\"d\">"},
};

INSTANTIATE_TEST_SUITE_P(Events, RawHtml, ::testing::ValuesIn(kRawHtmlCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextViews, PlainTextPointsIntoTheInput) {
  std::string text = "alpha *beta* `gamma`";
  Parser parser(text, Options::notes());
  Event ev;
  while (parser.next(ev)) {
    if (ev.kind == EventKind::Text || ev.kind == EventKind::Code) {
      EXPECT_GE(ev.text.data(), text.data());
      EXPECT_LE(ev.text.data() + ev.text.size(), text.data() + text.size());
    }
  }
}

TEST(TextViews, NulStaysAsItIs) {
  std::string text("a\0b", 3);
  Event ev = find(events(text), EventKind::Text);
  EXPECT_EQ(ev.text, std::string_view("a\0b", 3));
}

}  // namespace
}  // namespace quenbrix::markdown
