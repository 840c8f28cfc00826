// The note parser reads nothing past the end of its text: every text ending
// in a construct's opener parses from an exact-size buffer (checked by the
// sanitizer build), and tag_positions finds the tags parse_note finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exact_size_text.hpp"
#include "parser/parser.hpp"
#include "slug/slugify.hpp"

namespace quenbrix::parser {
namespace {

class ExactSize : public ::testing::TestWithParam<std::string> {};

TEST_P(ExactSize, TextEndingInAnOpener) {
  for (const std::string& text : quenbrix::testing::in_contexts(GetParam())) {
    quenbrix::testing::ExactSizeText exact(text);
    NoteFacts facts = parse_note(exact.view());
    std::vector<std::string> labels;
    for (const TagPosition& tag : tag_positions(exact.view())) labels.push_back(tag.label);
    EXPECT_EQ(labels, facts.tags) << text;
    EXPECT_EQ(slug::slugify_text(exact.view()), slug::slugify_text(text)) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Openers, ExactSize,
                         ::testing::ValuesIn(quenbrix::testing::open_endings()));

}  // namespace
}  // namespace quenbrix::parser
