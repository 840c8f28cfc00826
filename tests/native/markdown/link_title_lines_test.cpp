// Titles of inline links over several lines. A backslash escape that opens
// a line of the title escapes nothing: its backslash is dropped and the
// byte after it read as itself, so a quote there closes a title in quotes,
// an escaped backslash there escapes what follows, and an entity there is
// decoded. Escapes elsewhere, and titles of link reference definitions,
// follow CommonMark. The expected links are the reference parser's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown/markdown.hpp"

namespace quenbrix::markdown {
namespace {

// "start..end dest|title" of every link.
std::vector<std::string> links(const std::string& text) {
  std::vector<std::string> out;
  Parser parser(text, Options::notes());
  Event ev;
  while (parser.next(ev))
    if (ev.kind == EventKind::Start && ev.tag == Tag::Link)
      out.push_back(std::to_string(ev.start) + ".." + std::to_string(ev.end) + " " +
                    std::string(ev.dest) + "|" + std::string(ev.title));
  return out;
}

struct TitleCase {
  const char* name;
  const char* markdown;
  std::vector<std::string> links;
};

class LinkTitleLines : public ::testing::TestWithParam<TitleCase> {};

TEST_P(LinkTitleLines, MatchTheReference) {
  EXPECT_EQ(links(GetParam().markdown), GetParam().links);
}

const TitleCase kCases[] = {
    {"QuoteClosesAfterDroppedBackslash", "[](] \"\n\\\")", {"0..10 ]|\n"}},
    {"AfterText", "[](a \"x\n\\\")", {"0..11 a|x\n"}},
    {"SingleQuotes", "[](a '\n\\')", {"0..10 a|\n"}},
    {"Parentheses", "[](a (\n\\))", {"0..10 a|\n"}},
    {"AfterLeadingBlanks", "[](a \"\n \\\")", {"0..11 a|\n"}},
    {"InBlockQuote", "> [](a \"\n> \\\")", {"2..14 a|\n"}},
    {"InListItem", "* [](a \"x\n     \\\")", {"2..18 a|x\n"}},
    {"OtherPunctuationDropsTheBackslash", "[](a \"x\n\\*y\n\\\")", {"0..15 a|x\n*y\n"}},
    {"EscapeAfterTheDroppedOne", "[](a \"x\n\\*\\\"\")", {"0..14 a|x\n*\""}},
    {"EntityAfterTheDroppedOne", "[](a \"x\n\\&amp;\")", {"0..16 a|x\n&"}},
    {"EscapedBackslashEscapesTheQuote", "[](a \"\n\\\\\")", {}},
    {"QuoteThenMoreIsNoTitle", "[](a \"\n\\\" \")", {}},
    {"LetterKeepsTheBackslash", "[](a \"\n\\a\")", {"0..11 a|\n\\a"}},
    {"EscapeWithinALineEscapes", "[](a \"x\\\")", {}},
    {"BackslashBeforeLineEnd", "[](a \"\\\n\\\")", {"0..11 a|\\\n"}},
    {"DefinitionTitleFollowsCommonMark", "[x]: a \"\n\\\" \"\n\n[x]", {"15..18 a|\n\" "}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LinkTitleLines, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quenbrix::markdown
