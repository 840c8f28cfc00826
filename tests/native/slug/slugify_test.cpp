// Heading slugs: the edge cases of the filter, and agreement of the ASCII byte
// path with the code-point path.
#include <gtest/gtest.h>

#include <string>

#include "slug/slugify.hpp"

namespace quenbrix::slug {
namespace {

// A table row whose name becomes the test name.
struct SlugCase {
  std::string name;
  std::string text;
  std::string slug;
};

class SlugifyTest : public ::testing::TestWithParam<SlugCase> {};

TEST_P(SlugifyTest, Slug) { EXPECT_EQ(slugify_text(GetParam().text), GetParam().slug); }

// Only the ASCII space becomes "-", one per space, with no collapsing or trimming. Other spaces,
// dashes, symbols, other numbers, controls, unassigned and private-use code points are dropped.
// Letters, marks, the number-letter class and connector punctuation are kept after full
// lower-casing, with final sigma chosen per word. "ΟΔΟΣ!" still ends in ς because the dropped "!"
// is not a letter.
INSTANTIATE_TEST_SUITE_P(
    Table, SlugifyTest,
    ::testing::Values(
        SlugCase{"Empty", "", ""}, SlugCase{"Words", "Hello World", "hello-world"},
        SlugCase{"SpacesNeitherCollapsedNorTrimmed", "  Hello  World ", "--hello--world-"},
        SlugCase{"PunctuationDropped", "Q&A: Part 1!", "qa-part-1"},
        SlugCase{"UnderscoreAndHyphenKept", "a_b-c.d", "a_b-cd"},
        SlugCase{"TabDropped", "Tab\tSeparated", "tabseparated"},
        SlugCase{"ControlAndDeleteDropped", "a\x01\x7f\nb", "ab"},
        SlugCase{"AccentedLetters", "naïve Café", "naïve-café"},
        SlugCase{"CombiningMarkStaysSeparate", "e\u0301", "e\u0301"},
        SlugCase{"FinalSigmaPerWord", "ΣΑΣ ΟΔΟΣ", "σας-οδος"},
        SlugCase{"FinalSigmaBeforeDroppedPunctuation", "ΟΔΟΣ!", "οδος"},
        SlugCase{"DottedCapitalI", "İ", "i\u0307"},
        SlugCase{"NewInUnicode16", "\u1C89\U00010D50", "\u1C8A\U00010D70"},
        SlugCase{"CircledLetters", "Ⓐ and ⓑ", "ⓐ-and-ⓑ"},
        SlugCase{"LetterSymbolBoundsKept",
                 "\u24E9\U0001F130\U0001F149\U0001F150\U0001F169\U0001F170\U0001F189",
                 "\u24E9\U0001F130\U0001F149\U0001F150\U0001F169\U0001F170\U0001F189"},
        SlugCase{"LetterSymbolNeighboursDropped",
                 "\u24B5\u24EA\U0001F12F\U0001F14A\U0001F14F\U0001F16A\U0001F16F\U0001F18A", ""},
        SlugCase{"OtherNumbersDropped", "½ ① ²", "--"}, SlugCase{"SymbolsOnly", "😀€$©!?", ""},
        SlugCase{"OtherSpacesAndDashesDropped",
                 "a\u00A0b\u200Dc\u2013d\u3000e\u2028f\u2029g\u2010h\u2014i", "abcdefghi"},
        SlugCase{"KeptCategories", "\u02B0中\u0903\u20DD\u2160\u203F",
                 "\u02B0中\u0903\u20DD\u2170\u203F"},
        SlugCase{"UnassignedAndPrivateUseDropped", "a\u0378\uE000\U0010FFFDb", "ab"},
        SlugCase{"NoNormalisationOrDigitStripping", "1. ﬁle", "1-ﬁle"}),
    [](const auto& info) { return info.param.name; });

// A non-ASCII letter before or after an ASCII text sends it down the
// code-point path; its ASCII characters must come out as on the byte path.
TEST(Slugify, AsciiTextGivesTheSameSlugOnBothPaths) {
  // Holds all 128 ASCII bytes, including NUL and DEL.
  std::string every_byte;
  for (int b = 0; b < 0x80; ++b) every_byte.push_back(static_cast<char>(b));
  const std::string texts[] = {every_byte, "Hello World",    "  Q&A: Part 1! ",
                               "a_b-c.d",  "Tab\tSeparated", "CamelCase 42 ~`^$'\"\\"};
  for (const std::string& text : texts) {
    const std::string ascii = slugify_text(text);
    // é is kept unchanged by the filter, so wrapping the input in it must only wrap the slug.
    EXPECT_EQ(slugify_text("é" + text), "é" + ascii) << text;
    EXPECT_EQ(slugify_text(text + "é"), ascii + "é") << text;
  }
  // Space becomes "-" and "-" is kept, giving the leading "--". Digits follow, then A–Z lowered,
  // "_", then a–z, while every other byte is dropped.
  EXPECT_EQ(slugify_text(every_byte),
            "--0123456789abcdefghijklmnopqrstuvwxyz_abcdefghijklmnopqrstuvwxyz");
}

TEST(Slugify, MalformedUtf8IsDropped) {
  // The literal is split because "\xffb" would read "b" as a further hex digit of the escape. The
  // stray 0xFF and the truncated trailing 0xC3 are both dropped.
  EXPECT_EQ(slugify_text("A\xff"
                         "b\xc3"),
            "ab");
}

}  // namespace
}  // namespace quenbrix::slug
