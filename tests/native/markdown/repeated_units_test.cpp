// Long paragraphs of one short unit repeated, where emphasis, strikethrough
// and link openers pile up unmatched: every unit (or every few units) holds
// the same elements at the same offsets, from the first repetition to the
// last. These are the shapes on which a delimiter or bracket search that
// starts over from the bottom of its stack costs quadratic time; the
// elements found must stay those of a search that skips nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "markdown/markdown.hpp"
#include "pathological_inputs.hpp"

namespace quenbrix::markdown {
namespace {

using Element = std::tuple<Tag, std::size_t, std::size_t>;  // tag, start, end

struct RepeatedUnit {
  const char* unit;
  std::size_t period;          // units after which the elements repeat
  std::vector<Element> first;  // the elements of the first period
};

std::ostream& operator<<(std::ostream& os, const RepeatedUnit& c) {
  return os << ::testing::PrintToString(std::string(c.unit));
}

class RepeatedUnitTest : public ::testing::TestWithParam<RepeatedUnit> {};

TEST_P(RepeatedUnitTest, EveryPeriodHoldsTheSameElements) {
  const RepeatedUnit& c = GetParam();
  const std::string unit = c.unit;
  const std::size_t periods = 1500;
  const std::string text = testing::repeat(unit, c.period * periods);
  std::vector<Element> want;
  const std::size_t width = unit.size() * c.period;
  for (std::size_t j = 0; j < periods; ++j)
    for (const auto& [tag, s, e] : c.first) want.emplace_back(tag, s + j * width, e + j * width);

  std::vector<Element> got;
  Parser parser(text, Options::notes());
  Event ev;
  while (parser.next(ev))
    if (ev.kind == EventKind::Start && ev.tag != Tag::Paragraph)
      got.emplace_back(ev.tag, ev.start, ev.end);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "element " << i;
}

const Tag E = Tag::Emphasis, S = Tag::Strikethrough, L = Tag::Link, I = Tag::Image;

INSTANTIATE_TEST_SUITE_P(
    Shapes, RepeatedUnitTest,
    ::testing::Values(
        // Emphasis and strikethrough delimiters mixed: closers of one kind
        // find no opener, while emphasis between them drops the delimiters
        // where those searches stopped.
        RepeatedUnit{"_a~*", 2, {{E, 3, 8}}}, RepeatedUnit{"*a~_[", 2, {{E, 3, 9}}},
        RepeatedUnit{"*a~_[\n", 2, {{E, 3, 10}}}, RepeatedUnit{"~~a_*[", 2, {{E, 4, 11}}},
        RepeatedUnit{"_a~*![", 2, {{E, 3, 10}}},
        RepeatedUnit{"_a~~*[", 3, {{S, 2, 10}, {E, 10, 17}}},
        RepeatedUnit{"_a~~*[\n", 3, {{S, 2, 11}, {E, 11, 19}}},
        RepeatedUnit{"_1.~*[", 3, {{S, 3, 10}, {E, 10, 17}}},
        // A link, then a "[" that stays open: every link closed later
        // makes all those brackets plain text.
        RepeatedUnit{"[](c)[", 1, {{L, 0, 5}}}, RepeatedUnit{"[](c)[\n", 1, {{L, 0, 5}}},
        RepeatedUnit{"[a[b](c)", 1, {{L, 2, 8}}}, RepeatedUnit{"[a[b](c)\n", 1, {{L, 2, 8}}},
        RepeatedUnit{"[[b](c)", 1, {{L, 1, 7}}},
        // "![" stays able to open an image over a link closed inside it, and
        // a "[" opened after the disabled ones are closed opens a link.
        RepeatedUnit{"![[b](c)](d)", 1, {{I, 0, 12}, {L, 2, 8}}},
        RepeatedUnit{"[![b](c)](d)[", 1, {{L, 0, 12}, {I, 1, 8}}},
        RepeatedUnit{"[[a](b)][c](d)", 1, {{L, 1, 7}, {L, 8, 14}}}));

}  // namespace
}  // namespace quenbrix::markdown
