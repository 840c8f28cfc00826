// Tables thousands of columns wide, whose cells come out one at a time:
// every cell yields the events it yields in a table of its column alone,
// cells past the header's columns are dropped and a short row is padded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kept_events.hpp"
#include "markdown/markdown.hpp"

namespace quenbrix::markdown {
namespace {

constexpr int kColumns = 3000;

std::vector<Event> events(const std::string& text) { return kept_events(text); }

// The events of each table cell, from its Start through its End, in order.
std::vector<std::vector<Event>> cells(const std::vector<Event>& evs) {
  std::vector<std::vector<Event>> out;
  bool in_cell = false;
  for (const Event& ev : evs) {
    if (ev.kind == EventKind::Start && ev.tag == Tag::TableCell) {
      out.emplace_back();
      in_cell = true;
    }
    if (in_cell) out.back().push_back(ev);
    if (ev.kind == EventKind::End && ev.tag == Tag::TableCell) in_cell = false;
  }
  return out;
}

void expect_shifted(const std::vector<Event>& got, const std::vector<Event>& want,
                    std::size_t shift, int column) {
  ASSERT_EQ(got.size(), want.size()) << "column " << column;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, want[i].kind) << "column " << column;
    EXPECT_EQ(got[i].tag, want[i].tag) << "column " << column;
    EXPECT_EQ(got[i].start, want[i].start + shift) << "column " << column;
    EXPECT_EQ(got[i].end, want[i].end + shift) << "column " << column;
    EXPECT_EQ(got[i].text, want[i].text) << "column " << column;
    EXPECT_EQ(got[i].dest, want[i].dest) << "column " << column;
    EXPECT_EQ(got[i].alignment, want[i].alignment) << "column " << column;
    EXPECT_EQ(got[i].header, want[i].header) << "column " << column;
  }
}

TEST(WideTable, EveryCellGivesTheEventsOfItsColumnAlone) {
  const std::string bodies[] = {"*e*",     "`c\\|d`", "\\|\\|",       "[l](u \"t\")", "",
                                "a ~~s~~", "&amp;",   "<http://x.y>", "_u_ v",        "![i](j)"};
  const std::string delims[] = {"-", ":-", "-:", ":-:"};
  std::string head = "|", delim = "|", body = "|";
  std::vector<std::size_t> head_at, body_at;
  for (int c = 0; c < kColumns; ++c) {
    head_at.push_back(head.size());
    head += "h" + std::to_string(c) + "|";
    delim += delims[c % 4] + "|";
  }
  const std::size_t body_start = head.size() + delim.size() + 2;
  for (int c = 0; c < kColumns; ++c) {
    body_at.push_back(body_start + body.size());
    body += bodies[c % 10] + "|";
  }
  const std::string short_row = "|z|\n";
  const std::string text = head + "\n" + delim + "\n" + body + "dropped|too|\n" + short_row;
  const std::vector<std::vector<Event>> got = cells(events(text));
  ASSERT_EQ(got.size(), std::size_t(3 * kColumns));

  for (int c = 0; c < kColumns; ++c) {
    const std::string h = "h" + std::to_string(c);
    const std::string one = "|" + h + "|\n|" + delims[c % 4] + "|\n|" + bodies[c % 10] + "|\n";
    const std::vector<std::vector<Event>> alone = cells(events(one));
    ASSERT_EQ(alone.size(), 2u);
    expect_shifted(got[c], alone[0], head_at[c] - 1, c);
    const std::size_t alone_body = h.size() + delims[c % 4].size() + 7;
    expect_shifted(got[kColumns + c], alone[1], body_at[c] - alone_body, c);
  }

  // The short row: its one cell, then empty cells at the row's end.
  const std::size_t row_end = text.size() - 1;
  const std::vector<Event>& first = got[2 * kColumns];
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[1].text, "z");
  for (int c = 1; c < kColumns; ++c) {
    const std::vector<Event>& cell = got[2 * kColumns + c];
    ASSERT_EQ(cell.size(), 2u) << "column " << c;
    EXPECT_EQ(cell[0].start, row_end) << "column " << c;
    EXPECT_EQ(cell[1].end, row_end) << "column " << c;
    EXPECT_FALSE(cell[0].header);
  }
}

// One cell of thousands of escaped pipes: each is one "|", at its place.
TEST(WideTable, LongCellOfEscapedPipes) {
  constexpr int kPipes = 20000;
  std::string text = "|a|\n|-|\n|";
  const std::size_t first = text.size();
  for (int i = 0; i < kPipes; ++i) text += "\\|";
  const std::vector<std::vector<Event>> got = cells(events(text + "|\n"));
  ASSERT_EQ(got.size(), 2u);
  const std::vector<Event>& cell = got[1];
  ASSERT_EQ(cell.size(), std::size_t(kPipes + 2));
  for (int i = 0; i < kPipes; ++i) {
    const Event& ev = cell[i + 1];
    ASSERT_EQ(ev.kind, EventKind::Text) << i;
    EXPECT_EQ(ev.text, "|") << i;
    EXPECT_EQ(ev.start, first + 2 * i) << i;
    EXPECT_EQ(ev.end, first + 2 * i + 2) << i;
  }
}

}  // namespace
}  // namespace quenbrix::markdown
