// Lines that end in a lone carriage return. The block pass remembers where
// its last searches for "\n" and "\r" found them, so that such lines do not
// make it search to the end of the text once per line; the lines it then
// finds must be the ones a fresh search gives, also where it looks ahead to
// the next line (table delimiter rows) or back at the current one (fences,
// code and HTML blocks, which keep a lone "\r" inside their lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "html_render.hpp"
#include "markdown/markdown.hpp"

namespace quenbrix::markdown {
namespace {

// One line per event: kind, tag, byte range and decoded text. Events view
// the parser, so each dump is made while its parser lives.
std::string dump(const std::string& text) {
  Parser parser(text, Options::notes());
  std::string out;
  Event ev;
  while (parser.next(ev)) {
    out += std::to_string(int(ev.kind)) + " " + std::to_string(int(ev.tag)) + " " +
           std::to_string(ev.start) + ".." + std::to_string(ev.end) + " " + std::string(ev.text) +
           "|" + std::string(ev.info) + "\n";
  }
  return out;
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Shape {
  const char* name;
  const char* lines;  // lines ended by "\n"
};

class LoneCrLines : public ::testing::TestWithParam<Shape> {};

// Outside code and HTML blocks a lone "\r" ends a line as "\n" does: the
// same text with every "\n" made a "\r" (same length, so same ranges) gives
// the same events. Many copies make the searches run across many lines.
TEST_P(LoneCrLines, EndLinesAsLineFeedsDo) {
  const std::string lf = repeat(GetParam().lines, 300);
  std::string cr = lf;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  const std::string want = dump(lf);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(dump(cr), want);
}

const Shape kShapes[] = {
    {"Paragraph", "a\nb\n"},
    {"BulletItems", "- a\n"},
    {"NestedItemsWithQuote", "- a\n  > b\n\n"},
    {"AtxHeadings", "# a\n"},
    {"SetextHeading", "a\n===\n\n"},
    // The delimiter row is read ahead of the header line.
    {"Tables", "|a|b|\n|-|-|\n|c|d|\n\n"},
    {"NotADelimiterRow", "|a|b|\n|x|-|\n"},
    {"LinkDefinitions", "[x]: /u\n[x]\n\n"},
    {"FootnoteDefinitions", "[^1]: a\n    b\n\n"},
    {"ThematicBreaks", "***\n- - -\n"},
};

INSTANTIATE_TEST_SUITE_P(Shapes, LoneCrLines, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Code blocks keep a lone "\r" inside their lines, and a fence's info
// string runs to the "\n"; mixed with lines that end in "\n" and "\r\n".
// Each text is rendered alone and again after a copy of itself and a
// paragraph, so the searches the first copy leaves behind are asked again
// in the second. The blocks were checked against the reference parser's.
class LoneCrInCode : public ::testing::TestWithParam<testing::RenderCase> {};

TEST_P(LoneCrInCode, RenderAsTheReference) {
  const std::string once = GetParam().markdown;
  EXPECT_EQ(testing::render_html(once, Options::notes()), GetParam().html);
  const std::string html = testing::render_html(once + "\n\nz\n\n" + once, Options::notes());
  EXPECT_EQ(html.substr(html.size() - std::string(GetParam().html).size()), GetParam().html);
}

const testing::RenderCase kInCode[] = {
    // "a\r```" after the first fence holds a backtick: no fence there.
    {"FenceInfoWithBacktick", "x\r```\ra\r```\nb\n```\n",
     "<p>x\n```\na</p>\n<pre><code>b\n</code></pre>\n"},
    {"IndentedCode", "    a\r    b\n\r\n    c\rd\n",
     "<pre><code>a\r    b\n\nc\rd\n</code></pre>\n"},
    {"HtmlBlock", "<div>\ra\r\rb\n\nc\r", "<div>\ra\r\rb\n<p>c</p>\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LoneCrInCode, ::testing::ValuesIn(kInCode),
                         testing::RenderCaseName());

}  // namespace
}  // namespace quenbrix::markdown
