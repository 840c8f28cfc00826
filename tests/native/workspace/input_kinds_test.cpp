/*
 * Checks that LinkKindText and DirectoryModeText turn their text into LinkKind or DirectoryMode
 * only for exact lower-case words, while keeping the raw text either way. It also checks the names
 * that attachment_kind_text gives.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "workspace/input_kinds.hpp"

using namespace quenbrix::workspace;

namespace {

// One input text with its expected parse as a link kind and as a directory mode. Every text is
// parsed both ways, and nullopt marks a word that is not of that kind.
struct KindCase {
  const char* text;
  std::optional<LinkKind> link;
  std::optional<DirectoryMode> mode;
};
// Lets gtest name each parameterised case by its text.
void PrintTo(const KindCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParsedKinds : public ::testing::TestWithParam<KindCase> {};

// Exact words only; the text as given is kept whether it parses or not.
TEST_P(ParsedKinds, ParseExactWordsAndKeepTheText) {
  const KindCase& c = GetParam();
  const LinkKindText link(c.text);
  EXPECT_EQ(link.value(), c.link);
  EXPECT_EQ(link.raw(), c.text);
  // The copy-initialisation from std::string compiles only because DirectoryModeText converts
  // implicitly from it.
  const DirectoryModeText mode = std::string(c.text);
  EXPECT_EQ(mode.value(), c.mode);
  EXPECT_EQ(mode.raw(), c.text);
}

// "Wiki", "md " and "Resolve" fail to parse, so there is no case folding and no trimming.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParsedKinds,
    ::testing::Values(KindCase{"md", LinkKind::Md, std::nullopt},
                      KindCase{"wiki", LinkKind::Wiki, std::nullopt},
                      KindCase{"embed", LinkKind::Embed, std::nullopt},
                      KindCase{"Wiki", std::nullopt, std::nullopt},
                      KindCase{"md ", std::nullopt, std::nullopt},
                      KindCase{"", std::nullopt, std::nullopt},
                      KindCase{"resolve", std::nullopt, DirectoryMode::Resolve},
                      KindCase{"disabled", std::nullopt, DirectoryMode::Disabled},
                      KindCase{"Resolve", std::nullopt, std::nullopt}));

// A default LinkKindText holds no kind, so is() fails even for Md.
TEST(ParsedKinds, DefaultIsEmptyAndUnparsed) {
  const LinkKindText none;
  EXPECT_EQ(none.value(), std::nullopt);
  EXPECT_FALSE(none.is(LinkKind::Md));
  EXPECT_TRUE(LinkKindText("md").is(LinkKind::Md));
  EXPECT_EQ(attachment_kind_text(AttachmentKind::Image), "image");
  EXPECT_EQ(attachment_kind_text(AttachmentKind::File), "file");
}

}  // namespace
