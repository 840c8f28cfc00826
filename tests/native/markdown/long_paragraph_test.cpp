// Paragraphs of thousands of lines, whose inline events come out in
// batches: no event is lost or repeated where a batch ends, and emphasis,
// links and code spans still reach across any number of lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kept_events.hpp"
#include "markdown/markdown.hpp"

namespace quenbrix::markdown {
namespace {

constexpr int kLines = 5000;

std::vector<Event> events(const std::string& text) { return kept_events(text); }

std::string repeat(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

// A paragraph of many copies of one line gives, line by line, the events
// of that line alone, shifted to where the copy starts and joined by soft
// breaks.
TEST(LongParagraph, EveryLineGivesTheEventsOfTheLineAlone) {
  const char* lines[] = {
      "plain words only\n",
      "a *b* __c__ ~~d~~ [e](/f \"t\") ![g](h) `i` <http://j.k> &amp; \\* x\n",
      "[r] and [r][] and [x][r] and [^n] words\n",
      "unclosed ] bracket and stray closer* word\n",
      "- not a list item: a * lone star\n",
  };
  const std::string defs = "\n\n[r]: /ref\n[^n]: note\n";
  for (const std::string line : lines) {
    const std::string one = line.substr(0, line.size() - 1);
    std::vector<Event> alone = events("x " + one + defs);
    // Only the inline events of the first paragraph, without its own
    // Start and End.
    std::vector<Event> expected;
    for (std::size_t i = 1; i < alone.size() && alone[i].tag != Tag::Paragraph; ++i)
      expected.push_back(alone[i]);

    const std::string text = repeat("x " + line, kLines) + defs;
    std::vector<Event> got = events(text);
    std::size_t at = 1, shift = 0;
    for (int copy = 0; copy < kLines; ++copy, shift += line.size() + 2) {
      for (const Event& want : expected) {
        ASSERT_LT(at, got.size()) << line;
        const Event& ev = got[at++];
        ASSERT_EQ(ev.kind, want.kind) << line << " copy " << copy;
        ASSERT_EQ(ev.tag, want.tag) << line << " copy " << copy;
        ASSERT_EQ(ev.start, want.start + shift) << line << " copy " << copy;
        ASSERT_EQ(ev.end, want.end + shift) << line << " copy " << copy;
        ASSERT_EQ(ev.text, want.text) << line << " copy " << copy;
        ASSERT_EQ(ev.dest, want.dest) << line << " copy " << copy;
      }
      if (copy + 1 < kLines) {
        ASSERT_LT(at, got.size());
        EXPECT_EQ(got[at++].kind, EventKind::SoftBreak) << line << " copy " << copy;
      }
    }
    ASSERT_LT(at, got.size());
    EXPECT_EQ(got[at].kind, EventKind::End);
    EXPECT_EQ(got[at].tag, Tag::Paragraph);
  }
}

// An element opened on the first line of a long paragraph and closed on
// its last wraps every line in between, also when the lines between hold
// constructs of their own.
TEST(LongParagraph, ElementsReachAcrossThousandsOfLines) {
  struct Case {
    const char* open;
    const char* middle;
    const char* close;
    EventKind kind;
    Tag tag;
  } cases[] = {
      {"*a", "b [c](/d) e\n", "f*", EventKind::Start, Tag::Emphasis},
      {"**a", "b `c` e\n", "f**", EventKind::Start, Tag::Strong},
      {"~~a", "b *c* e\n", "f~~", EventKind::Start, Tag::Strikethrough},
      {"[a", "b *c* e\n", "f](/u)", EventKind::Start, Tag::Link},
      {"![a", "b [c](/d) e\n", "f](/u)", EventKind::Start, Tag::Image},
      {"`a", "b *c* e\n", "f`", EventKind::Code, Tag::None},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(c.open) + "\n" + repeat(c.middle, kLines) + c.close;
    std::vector<Event> evs = events(text);
    ASSERT_GE(evs.size(), 3u) << c.open;
    const Event& first = evs[1];
    EXPECT_EQ(first.kind, c.kind) << c.open;
    EXPECT_EQ(first.tag, c.tag) << c.open;
    EXPECT_EQ(first.start, 0u) << c.open;
    EXPECT_EQ(first.end, text.size()) << c.open;
    if (c.kind == EventKind::Start) {
      const Event& last = evs[evs.size() - 2];
      EXPECT_EQ(last.kind, EventKind::End) << c.open;
      EXPECT_EQ(last.tag, c.tag) << c.open;
    }
  }
}

// An opener that nothing closes keeps every node of a long line held at
// once, up to the paragraph's end. Each copy of a unit on that line still
// gives the events the unit gives after a copy of itself in a short
// paragraph, shifted to where the copy starts; the units use up delimiter
// runs whole and in part, as openers and as closers.
TEST(LongParagraph, LineHeldWholeGivesTheEventsOfEachUnit) {
  const char* units[] = {
      " *a **b***",  " ***a*b**",      " **x*y*z**",  " a ~~s~~ ~t~",
      " [l](u) *e*", " `c` \\* &amp;", " *[b]* <i> ", " ![i](j \"t\") [^n]",
  };
  for (const std::string unit : units) {
    // The second copy of the unit after "x": the events before the
    // paragraph's End that the first copy does not give.
    const std::string defs = "\n\n[^n]: note\n";
    const std::vector<Event> one = events("x" + unit + defs);
    const std::vector<Event> two = events("x" + unit + unit + defs);
    auto para_end = [](const std::vector<Event>& evs) {
      std::size_t i = 0;
      while (!(evs[i].kind == EventKind::End && evs[i].tag == Tag::Paragraph)) ++i;
      return i;
    };
    const std::size_t per = para_end(two) - para_end(one);
    ASSERT_GT(per, 0u) << unit;
    const std::vector<Event> want(two.begin() + std::ptrdiff_t(para_end(two) - per),
                                  two.begin() + std::ptrdiff_t(para_end(two)));

    // "_" opens and nothing closes it.
    const std::string text = "_x" + repeat(unit, kLines) + defs;
    const std::vector<Event> got = events(text);
    const std::size_t end = para_end(got);
    ASSERT_GE(end, (kLines - 1) * per) << unit;
    for (int copy = 1; copy < kLines; ++copy) {
      const std::size_t at = end - std::size_t(kLines - copy) * per;
      const std::size_t shift = 2 + copy * unit.size() - (1 + unit.size());
      for (std::size_t i = 0; i < per; ++i) {
        const Event& ev = got[at + i];
        ASSERT_EQ(ev.kind, want[i].kind) << unit << " copy " << copy;
        ASSERT_EQ(ev.tag, want[i].tag) << unit << " copy " << copy;
        ASSERT_EQ(ev.start, want[i].start + shift) << unit << " copy " << copy;
        ASSERT_EQ(ev.end, want[i].end + shift) << unit << " copy " << copy;
        ASSERT_EQ(ev.text, want[i].text) << unit << " copy " << copy;
        ASSERT_EQ(ev.dest, want[i].dest) << unit << " copy " << copy;
        ASSERT_EQ(ev.title, want[i].title) << unit << " copy " << copy;
      }
    }
    EXPECT_EQ(got[1].text, "_") << unit;
  }
}

}  // namespace
}  // namespace quenbrix::markdown
