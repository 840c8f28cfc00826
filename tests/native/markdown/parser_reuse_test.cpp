// Parsers made one after another in a thread reuse each other's storage:
// nothing of one text (its link labels, footnotes, open blocks, a walk left
// half done) may show in the events of the next.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "markdown/markdown.hpp"

namespace quenbrix::markdown {
namespace {

// Every field of an event that a reader may look at, as one line.
std::string describe(const Event& e) {
  auto flag = [](bool b) { return b ? '1' : '0'; };
  std::string s = std::to_string(int(e.kind)) + " " + std::to_string(int(e.tag)) + " " +
                  std::to_string(e.start) + "-" + std::to_string(e.end) + " [" +
                  std::string(e.text) + "] " + std::to_string(e.level) + flag(e.setext) +
                  flag(e.fenced) + " [" + std::string(e.info) + "] " + flag(e.ordered) +
                  std::to_string(e.start_number) + flag(e.tight) + flag(e.checked) +
                  std::to_string(int(e.link_type)) + " [" + std::string(e.dest) + "] [" +
                  std::string(e.title) + "] " + std::to_string(int(e.alignment)) + flag(e.header);
  return s;
}

// The events of `text`, read to the end, or only the first `limit`.
std::string events(const std::string& text, std::size_t limit = SIZE_MAX) {
  Parser p(text, Options::notes());
  std::string out;
  Event ev;
  for (std::size_t i = 0; i < limit && p.next(ev); ++i) out += describe(ev) + "\n";
  return out;
}

// The events of `text` from a parser in a thread of its own, which has
// nothing to reuse.
std::string fresh_events(const std::string& text) {
  std::string out;
  std::thread([&] { out = events(text); }).join();
  return out;
}

const std::vector<std::string>& texts() {
  static const std::vector<std::string> t = {
      "[a]: /first \"title\"\n[^f]: note\n\n[a] and [^f] and [b]\n",
      "[a] and [^f] and [b]\n\n[b]: /second\n",
      "| x | y |\n|:-|-:|\n| 1 | 2 |\n| 3 | 4 |\n",
      "- [ ] task\n- item\n\n  > quote\n  ```c\n  code\n",
      "  * a\n\n    1. b\n# h\n<div>\nhtml\n",
      "***x** *y*** `code` <http://a.b> [l](/d 't') ![i](/s)\n",
      std::string(300 * 1024, 'a') + "\n\n[a]\n",
      "",
  };
  return t;
}

TEST(ParserReuse, EachTextGivesTheEventsOfAFreshParser) {
  std::vector<std::string> expected;
  for (const auto& t : texts()) expected.push_back(fresh_events(t));
  // Every order of two texts, one after the other in this thread, and each
  // also after a walk abandoned half way through another.
  for (std::size_t i = 0; i < texts().size(); ++i) {
    for (std::size_t j = 0; j < texts().size(); ++j) {
      SCOPED_TRACE(std::to_string(i) + " then " + std::to_string(j));
      EXPECT_EQ(events(texts()[i]), expected[i]);
      EXPECT_EQ(events(texts()[j]), expected[j]);
      events(texts()[i], 5);
      EXPECT_EQ(events(texts()[j]), expected[j]);
    }
  }
}

TEST(ParserReuse, ParsersAliveAtOnceStayApart) {
  const auto& t = texts();
  Parser a(t[0], Options::notes());
  Parser b(t[1], Options::notes());
  std::string ea, eb;
  Event ev;
  // Interleaved reads.
  bool more_a = true, more_b = true;
  while (more_a || more_b) {
    if (more_a && (more_a = a.next(ev))) ea += describe(ev) + "\n";
    if (more_b && (more_b = b.next(ev))) eb += describe(ev) + "\n";
  }
  EXPECT_EQ(ea, fresh_events(t[0]));
  EXPECT_EQ(eb, fresh_events(t[1]));
}

}  // namespace
}  // namespace quenbrix::markdown
