// Code spans over several lines inside containers: a continuation line
// keeps the indentation left once the markers of the containers it
// continues are skipped, a lazy line keeps none, and a span that closes at
// the start of a line takes nothing from that line's markers. The walk over
// the containers stops at the end of a line, so that a paragraph deep in
// containers whose spans each close at a line's start does not walk every
// container once per span. The expected spans are the reference parser's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown/markdown.hpp"
#include "pathological_inputs.hpp"

namespace quenbrix::markdown {
namespace {

// "start..end text" of every code span.
std::vector<std::string> code_spans(const std::string& text) {
  std::vector<std::string> out;
  Parser parser(text, Options::notes());
  Event ev;
  while (parser.next(ev))
    if (ev.kind == EventKind::Code)
      out.push_back(std::to_string(ev.start) + ".." + std::to_string(ev.end) + " " +
                    std::string(ev.text));
  return out;
}

struct SpanCase {
  const char* name;
  const char* markdown;
  std::vector<std::string> spans;
};

class CodeSpanLines : public ::testing::TestWithParam<SpanCase> {};

TEST_P(CodeSpanLines, MatchTheReference) {
  EXPECT_EQ(code_spans(GetParam().markdown), GetParam().spans);
}

const SpanCase kCases[] = {
    {"LazyLinesInNestedItems", "1. 1. 1. `\n`\n`\n`\n", {"9..12  ", "13..16  "}},
    {"LazyLinesWithCrLf", "1. 1. `\r\n`\r\n`\r\n`\r\n", {"6..10   ", "12..16   "}},
    {"QuoteMarkersContinued", "> > `a\n> > b`\n", {"4..13 a b"}},
    {"QuoteLazyLine", "> > `a\nb`\n", {"4..9 a b"}},
    {"ClosedAtQuoteLineStart", "> > `\n> > `\n", {"4..11  "}},
    {"ClosedAtItemLineStart", "> > - `a\n> >   `\n", {"6..16 a "}},
    {"ClosedAtLazyLineStart", "- - `a\n`b\n", {"4..8 a "}},
    {"ItemIndentKept", "- - `a\n      b`\n", {"4..15 a   b"}},
    {"ItemIndentExact", "- - `a\n    b`\n", {"4..13 a b"}},
    {"TabsPartlyTaken", "- - `a\n\t\tb`\n", {"4..11 a \tb"}},
    {"FootnoteIndent", "[^a]: [^a]: `a\n        b`\n", {"12..25 a     b"}},
    {"ItemInQuote", "> - `a\n>   b`\n", {"4..13 a b"}},
    {"TabAfterQuoteMarker", "> - `a\n>\tb`\n", {"4..11 a b"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CodeSpanLines, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Thousands of spans, each closing at the start of a lazy line, in a
// paragraph thousands of items deep: every span is one line ending.
TEST(CodeSpanLines, ManySpansDeepInItems) {
  const std::size_t depth = 4000;
  const std::string text = testing::repeat("1. ", depth) + testing::repeat("`\n", depth);
  const std::vector<std::string> spans = code_spans(text);
  ASSERT_EQ(spans.size(), depth / 2);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const std::size_t start = 3 * depth + 4 * i;
    EXPECT_EQ(spans[i], std::to_string(start) + ".." + std::to_string(start + 3) + "  ") << i;
  }
}

}  // namespace
}  // namespace quenbrix::markdown
