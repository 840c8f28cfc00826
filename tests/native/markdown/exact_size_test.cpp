// The engine reads nothing past the end of its text: every text ending in a
// construct's opener parses from an exact-size buffer (checked by the
// sanitizer build) and keeps the event stream's guarantees.
#include <gtest/gtest.h>

#include <string>

#include "event_invariants.hpp"
#include "exact_size_text.hpp"
#include "markdown/markdown.hpp"

namespace quenbrix::markdown {
namespace {

class ExactSize : public ::testing::TestWithParam<std::string> {};

TEST_P(ExactSize, TextEndingInAnOpener) {
  for (const std::string& text : quenbrix::testing::in_contexts(GetParam())) {
    quenbrix::testing::ExactSizeText exact(text);
    EXPECT_EQ(testing::check_invariants(exact.view(), Options::notes()), "") << text;
    EXPECT_EQ(testing::check_invariants(exact.view(), Options::commonmark()), "") << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Openers, ExactSize,
                         ::testing::ValuesIn(quenbrix::testing::open_endings()));

}  // namespace
}  // namespace quenbrix::markdown
