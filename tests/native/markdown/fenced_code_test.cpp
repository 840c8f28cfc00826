// Fenced code blocks at the top level of a note, whose lines the block pass
// reads in a loop of their own: where the block closes, what each line
// keeps of its indentation, and the block's range, next to the same rules
// inside a container, which the general walk applies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kept_events.hpp"
#include "markdown/markdown.hpp"

namespace quenbrix::markdown {
namespace {

struct FenceCase {
  const char* name;
  const char* markdown;
  const char* code;        // the text of the first code block
  std::size_t start, end;  // its range, through the closing fence's line ending
  int blocks;              // code blocks in the text
};

void PrintTo(const FenceCase& c, std::ostream* os) { *os << c.name; }

class TopLevelFence : public ::testing::TestWithParam<FenceCase> {};

TEST_P(TopLevelFence, ClosesAndKeepsLinesAsTheRules) {
  const FenceCase& c = GetParam();
  std::string code;
  std::size_t start = 0, end = 0;
  int blocks = 0;
  bool inside = false;
  for (const Event& ev : kept_events(c.markdown)) {
    if (ev.tag == Tag::CodeBlock && ev.kind == EventKind::Start && ++blocks == 1) {
      inside = true;
      start = ev.start;
      end = ev.end;
    } else if (ev.tag == Tag::CodeBlock && ev.kind == EventKind::End) {
      inside = false;
    } else if (inside && blocks == 1 && ev.kind == EventKind::Text) {
      code += ev.text;
    }
  }
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(start, c.start);
  EXPECT_EQ(end, c.end);
  EXPECT_EQ(blocks, c.blocks);
}

const FenceCase kCases[] = {
    {"ClosingFenceIndentedThree", "```\na\n   ```\nb\n", "a\n", 0, 13, 1},
    {"FourColumnsAreContent", "```\na\n    ```\n", "a\n    ```\n", 0, 14, 1},
    {"TabBeforeFenceIsContent", "```\na\n\t```\n", "a\n\t```\n", 0, 11, 1},
    {"ShorterFenceIsContent", "````\na\n```\n````\nb\n", "a\n```\n", 0, 16, 1},
    {"OtherCharacterIsContent", "~~~\na\n```\n~~~\n", "a\n```\n", 0, 14, 1},
    {"TrailingSpacesClose", "```\na\n```  \nb\n", "a\n", 0, 12, 1},
    {"TrailingTextIsContent", "```\na\n``` x\n", "a\n``` x\n", 0, 12, 1},
    // The opening fence's indentation comes off each line, no more.
    {"OpeningIndentStripped", "  ```\n    a\n b\n  ```\n", "  a\nb\n", 2, 21, 1},
    // A tab partly taken by that indentation leaves its other columns.
    {"TabPartlyStripped", " ```\n\ta\n ```\n", "   a\n", 1, 13, 1},
    {"BlankLinesKept", "```\n\n  \na\n```\n", "\n  \na\n", 0, 14, 1},
    {"UnclosedRunsToTheEnd", "```\na\n\nb", "a\n\nb\n", 0, 8, 1},
    {"CrLfLines", "```\r\na\r\n```\r\nb\r\n", "a\n", 0, 13, 1},
    {"LoneCarriageReturnStaysInLine", "```\na\rb\n```\n", "a\rb\n", 0, 12, 1},
    {"BlocksOneAfterAnother", "```\na\n```\n~~~\nb\n~~~\n", "a\n", 0, 10, 2},
    // Inside an item the general walk applies: a fence at column 0 ends
    // the item and opens a block of its own.
    {"FenceInItem", "- ```\n  a\n```\n", "a\n", 2, 10, 2},
};

// A block's lines come out as one text event, from its first line through
// its last line feed.
TEST(TopLevelFenceLines, ManyLinesComeOutAsOneText) {
  std::string text = "```\n", code;
  for (int i = 0; i < 300; ++i) code += "line " + std::to_string(i) + "\n";
  text += code + "```\n";
  const std::vector<Event> events = kept_events(text);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events.front().kind, EventKind::Start);
  EXPECT_EQ(events.front().tag, Tag::CodeBlock);
  EXPECT_TRUE(events.front().fenced);
  EXPECT_EQ(events.back().kind, EventKind::End);
  EXPECT_EQ(events.back().tag, Tag::CodeBlock);
  const Event& body = events[1];
  EXPECT_EQ(body.kind, EventKind::Text);
  EXPECT_EQ(body.start, 4u);
  EXPECT_EQ(body.end, 4 + code.size());
  EXPECT_EQ(body.text, code);
}

INSTANTIATE_TEST_SUITE_P(Cases, TopLevelFence, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quenbrix::markdown
