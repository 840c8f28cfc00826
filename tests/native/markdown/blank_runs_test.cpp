// Runs of blank lines inside nested containers: after the first blank lines
// of a run the block pass stops walking the open containers again, and the
// result must stay what a full walk gives.
#include <gtest/gtest.h>

#include <string>

#include "html_render.hpp"

namespace quenbrix::markdown {
namespace {

class BlankRuns : public ::testing::TestWithParam<testing::RenderCase> {};

TEST_P(BlankRuns, RenderAsAfterAFullWalk) {
  EXPECT_EQ(testing::render_html(GetParam().markdown, Options::notes()), GetParam().html);
}

const testing::RenderCase kCases[] = {
    // The deepest item takes the paragraph after the run; a shallower
    // indent returns to its parent.
    {"NestedItems", "- a\n  - b\n\n\n\n    c\n\n\n  d\n",
     "<ul>\n<li>\n<p>a</p>\n<ul>\n<li>\n<p>b</p>\n<p>c</p>\n</li>\n</ul>\n<p>d</p>\n</li>\n</"
     "ul>\n"},
    // Every blank line of the run is a line of the fenced code.
    {"FencedCodeInItems", "- a\n  - b\n    ```\n    x\n\n\n\n    y\n    ```\n",
     "<ul>\n<li>a\n<ul>\n<li>b\n<pre><code>x\n\n\n\ny\n</code></pre>\n</li>\n</ul>\n</li>\n</"
     "ul>\n"},
    {"QuoteClosedInItems", "- a\n  - > q\n\n\n\n    d\n",
     "<ul>\n<li>a\n<ul>\n<li>\n<blockquote>\n<p>q</p>\n</blockquote>\n<p>d</p>\n</li>\n</ul>\n</"
     "li>\n</ul>\n"},
    {"HtmlBlockEndsAtBlank", "1. a\n   - <div>\n\n\n     x\n",
     "<ol>\n<li>a\n<ul>\n<li>\n<div>\n<p>x</p>\n</li>\n</ul>\n</li>\n</ol>\n"},
    // A line holding only a marker is blank after it, yet no blank line.
    {"EmptyItemLine", "- -\n\n\n  x\n",
     "<ul>\n<li>\n<ul>\n<li></li>\n</ul>\n<p>x</p>\n</li>\n</ul>\n"},
    // An item whose paragraph held only a definition is not empty: it
    // takes the indented line after the run.
    {"ItemEmptiedByDefinition", "- [x]: /u\n\n\n  a\n", "<ul>\n<li>a</li>\n</ul>\n"},
    {"FootnoteInItem", "- [^a]: #\n\n\n    x",
     "<ul>\n<li>\n<div class=\"footnote-definition\" "
     "id=\"a\">\n<h1></h1>\n</div>\n<p>x</p>\n</li>\n</ul>\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlankRuns, ::testing::ValuesIn(kCases), testing::RenderCaseName());

}  // namespace
}  // namespace quenbrix::markdown
