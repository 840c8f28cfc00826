// Spot checks of the Unicode 16 tables and whole-table invariants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unicode/ascii.hpp"
#include "unicode/unicode.hpp"

namespace quenbrix::unicode {
namespace {

using GC = GeneralCategory;

// A code point paired with the general category the table must return for it.
struct CategoryCase {
  char32_t cp;
  GC category;
};

class GeneralCategoryTest : public ::testing::TestWithParam<CategoryCase> {};

// On failure, the code point is printed in hex as U+XXXX.
TEST_P(GeneralCategoryTest, MatchesUnicode16) {
  EXPECT_EQ(general_category(GetParam().cp), GetParam().category)
      << std::hex << "U+" << static_cast<std::uint32_t>(GetParam().cp);
}

// One code point of every category, so a generator and enum out of step show
// up, plus code points new in Unicode 16 and the edges of the code space.
INSTANTIATE_TEST_SUITE_P(
    Table, GeneralCategoryTest,
    ::testing::Values(
        CategoryCase{U'A', GC::Lu}, CategoryCase{U'a', GC::Ll}, CategoryCase{0x01C5, GC::Lt},
        CategoryCase{0x02B0, GC::Lm}, CategoryCase{0x05D0, GC::Lo}, CategoryCase{0x0300, GC::Mn},
        CategoryCase{0x0903, GC::Mc}, CategoryCase{0x20DD, GC::Me}, CategoryCase{U'7', GC::Nd},
        CategoryCase{0x16EE, GC::Nl}, CategoryCase{0x00BD, GC::No}, CategoryCase{U'_', GC::Pc},
        CategoryCase{0x2013, GC::Pd}, CategoryCase{U'(', GC::Ps}, CategoryCase{U')', GC::Pe},
        CategoryCase{0x00AB, GC::Pi}, CategoryCase{0x00BB, GC::Pf}, CategoryCase{U'!', GC::Po},
        CategoryCase{U'+', GC::Sm}, CategoryCase{U'$', GC::Sc}, CategoryCase{U'^', GC::Sk},
        CategoryCase{0x24B6, GC::So}, CategoryCase{U' ', GC::Zs}, CategoryCase{0x2028, GC::Zl},
        CategoryCase{0x2029, GC::Zp}, CategoryCase{0x0000, GC::Cc}, CategoryCase{0x00AD, GC::Cf},
        CategoryCase{0xD800, GC::Cs}, CategoryCase{0xE000, GC::Co}, CategoryCase{0x0378, GC::Cn},
        // New in Unicode 16.0 (unassigned in 15).
        CategoryCase{0x1C89, GC::Lu}, CategoryCase{0x1C8A, GC::Ll}, CategoryCase{0x10D50, GC::Lu},
        CategoryCase{0x10D70, GC::Ll},
        // Edges of the code space.
        CategoryCase{0x10FFFD, GC::Co}, CategoryCase{0x10FFFF, GC::Cn},
        CategoryCase{0x110000, GC::Cn}, CategoryCase{0xFFFFFFFF, GC::Cn}));

// Builds UTF-8 expectations from code points. Invalid values come out as U+FFFD, as the Utf8 tests
// below require.
std::string utf8(std::u32string_view cps) {
  std::string out;
  for (const char32_t cp : cps) encode_utf8(out, cp);
  return out;
}

struct LowerCase {
  std::string name;
  std::string input;
  std::string expected;
};

class ToLowerTest : public ::testing::TestWithParam<LowerCase> {};

TEST_P(ToLowerTest, FullMappingWithFinalSigma) {
  EXPECT_EQ(to_lower(GetParam().input), GetParam().expected);
}

// Σ becomes ς only after a cased letter and when no cased letter follows, skipping case-ignorable
// characters in both directions. So "aΣ" gives ς, while "1Σ", "Α Σ" and "ΑΣ.Β" give σ. In "ΑΣΣ",
// the first sigma is followed by a cased letter and stays σ. Malformed input becomes one U+FFFD
// per rejected byte, so the three-byte encoded surrogate gives three.
INSTANTIATE_TEST_SUITE_P(
    Table, ToLowerTest,
    ::testing::Values(
        LowerCase{"Empty", "", ""}, LowerCase{"Ascii", "Hello, WORLD 42!", "hello, world 42!"},
        LowerCase{"Latin1", utf8(U"ÀÉÎõß"), utf8(U"àéîõß")},
        LowerCase{"NewInUnicode16", utf8(U"\U00001C89\U00010D50"), utf8(U"\U00001C8A\U00010D70")},
        LowerCase{"DottedCapitalI", utf8(U"\u0130x"), utf8(U"i\u0307x")},
        LowerCase{"TitlecaseDigraph", utf8(U"\u01C4\u01C5"), utf8(U"\u01C6\u01C6")},
        LowerCase{"KelvinOhmCapitalSharpS", utf8(U"\u212A\u2126\u1E9E"), utf8(U"k\u03C9\u00DF")},
        LowerCase{"SigmaPerWord", utf8(U"ΣΑΣ ΟΔΟΣ"), utf8(U"σας οδος")},
        LowerCase{"SigmaAlone", utf8(U"Σ"), utf8(U"σ")},
        LowerCase{"SigmaBetweenLetters", utf8(U"ΑΣΑ"), utf8(U"ασα")},
        LowerCase{"SigmaAfterAsciiLetter", utf8(U"aΣ"), utf8(U"aς")},
        LowerCase{"SigmaDoubled", utf8(U"ΑΣΣ"), utf8(U"ασς")},
        LowerCase{"SigmaAfterIgnorable", utf8(U"Α'Σ"), utf8(U"α'ς")},
        LowerCase{"SigmaBeforeIgnorableAtEnd", utf8(U"ΑΣ\u0301."), utf8(U"ας\u0301.")},
        LowerCase{"SigmaIgnorableThenCased", utf8(U"ΑΣ.Β"), utf8(U"ασ.β")},
        LowerCase{"SigmaAfterSpace", utf8(U"Α Σ"), utf8(U"α σ")},
        LowerCase{"SigmaAfterDigit", utf8(U"1Σ"), utf8(U"1σ")},
        // U+02B0 and U+0345 are cased and case-ignorable at once: the rule
        // passes over them in both directions.
        LowerCase{"SigmaAfterCasedIgnorableAtStart", utf8(U"\u02B0Σ"), utf8(U"\u02B0σ")},
        LowerCase{"SigmaAfterCombiningCasedIgnorableAtStart", utf8(U"\u0345Σ"), utf8(U"\u0345σ")},
        LowerCase{"SigmaAfterSpaceAndCasedIgnorable", utf8(U"A \u0345Σ"), utf8(U"a \u0345σ")},
        LowerCase{"SigmaBeforeCasedIgnorableAtEnd", utf8(U"ΑΣ\u02B0"), utf8(U"ας\u02B0")},
        LowerCase{"MalformedBytes", "A\xff\xc3", utf8(U"a\uFFFD\uFFFD")},
        LowerCase{"EncodedSurrogate", "\xed\xa0\x80", utf8(U"\uFFFD\uFFFD\uFFFD")}),
    [](const auto& info) { return info.param.name; });

TEST(AppendLower, AppendsToExistingOutput) {
  std::string out = "Keep:";
  // append_lower keeps the existing "Keep:" and adds the lowered text after it. Σ comes out final
  // here because it follows Ä and ends the input.
  append_lower(out, utf8(U"ÄΣ"));
  EXPECT_EQ(out, utf8(U"Keep:äς"));
}

// simple_fold maps to the fold target, leaves uncased and out-of-range values unchanged, and is
// idempotent on targets such as 'a'.
TEST(SimpleFold, MapsToTheFoldingTarget) {
  EXPECT_EQ(simple_fold(U'A'), U'a');
  EXPECT_EQ(simple_fold(U'a'), U'a');
  EXPECT_EQ(simple_fold(U'1'), U'1');
  EXPECT_EQ(simple_fold(0x212A), U'k');
  EXPECT_EQ(simple_fold(0x017F), U's');
  EXPECT_EQ(simple_fold(0x03C2), char32_t{0x03C3});
  EXPECT_EQ(simple_fold(0x1E9E), char32_t{0x00DF});  // status S
  EXPECT_EQ(simple_fold(0x1C89), char32_t{0x1C8A});
  EXPECT_EQ(simple_fold(0x0130), char32_t{0x0130});  // only status T and F
  EXPECT_EQ(simple_fold(0x110000), char32_t{0x110000});
}

struct FoldClassCase {
  std::string name;
  char32_t probe;
  std::vector<char32_t> members;
};

class FoldClassTest : public ::testing::TestWithParam<FoldClassCase> {};

// The class is compared as an ordered vector, so both membership and ascending order are checked.
TEST_P(FoldClassTest, ListsEveryMemberAscending) {
  const auto cls = fold_class(GetParam().probe);
  EXPECT_EQ(std::vector<char32_t>(cls.begin(), cls.end()), GetParam().members);
}

// A class includes the probe itself. It is empty for code points with no fold partners, including
// U+0130, whose only folds are the T and F entries.
INSTANTIATE_TEST_SUITE_P(
    Table, FoldClassTest,
    ::testing::Values(FoldClassCase{"Kelvin", 0x212A, {U'K', U'k', 0x212A}},
                      FoldClassCase{"LowerK", U'k', {U'K', U'k', 0x212A}},
                      FoldClassCase{"LongS", U'S', {U'S', U's', 0x017F}},
                      FoldClassCase{"Sigma", 0x03C2, {0x03A3, 0x03C2, 0x03C3}},
                      FoldClassCase{"SharpS", 0x00DF, {0x00DF, 0x1E9E}},
                      FoldClassCase{"NewInUnicode16", 0x1C8A, {0x1C89, 0x1C8A}},
                      FoldClassCase{"PlainI", U'I', {U'I', U'i'}},
                      FoldClassCase{"DottedCapitalI", 0x0130, {}}, FoldClassCase{"Digit", U'5', {}},
                      FoldClassCase{"BeyondCodeSpace", 0x110000, {}}),
    [](const auto& info) { return info.param.name; });

// Over the whole code space: folding is idempotent, and a code point's class
// is sorted, holds it, and holds exactly code points of the same folding.
TEST(SimpleFold, ClassesAgreeWithFoldingEverywhere) {
  // The loop ends because char32_t can hold 0x110000. Each property is checked for every code
  // point, surrogates included.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    const char32_t folded = simple_fold(cp);
    ASSERT_EQ(simple_fold(folded), folded) << std::hex << static_cast<std::uint32_t>(cp);
    const auto cls = fold_class(cp);
    // An empty class means nothing else folds together with cp, so cp must be its own fold target.
    if (cls.empty()) {
      ASSERT_EQ(folded, cp) << std::hex << static_cast<std::uint32_t>(cp);
      continue;
    }
    // A non-empty class always holds at least the code point and one partner.
    ASSERT_GE(cls.size(), 2u);
    bool found = false;
    for (std::size_t i = 0; i < cls.size(); ++i) {
      if (i > 0) {
        // Strictly rising order also rules out duplicate members.
        ASSERT_LT(cls[i - 1], cls[i]);
      }
      ASSERT_EQ(simple_fold(cls[i]), folded) << std::hex << static_cast<std::uint32_t>(cp);
      found = found || cls[i] == cp;
    }
    ASSERT_TRUE(found) << std::hex << static_cast<std::uint32_t>(cp);
  }
}

// Every code point lowers to valid UTF-8, and the lowered text of a lower-case
// letter is the letter itself.
TEST(ToLower, EveryCodePointGivesValidText) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates are skipped because encode_utf8 turns them into U+FFFD, which is not the input
    // code point.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string one;
    encode_utf8(one, cp);
    const std::string lowered = to_lower(one);
    std::size_t pos = 0;
    while (pos < lowered.size()) {
      const std::size_t before = pos;
      const char32_t out = decode_utf8(lowered, pos);
      // A decoded U+FFFD is allowed only where the output really holds its encoding EF BF BD. Any
      // other U+FFFD would mean malformed bytes in the lowered text.
      ASSERT_TRUE(out != 0xFFFD || (lowered.compare(before, 3, "\xEF\xBF\xBD") == 0))
          << std::hex << static_cast<std::uint32_t>(cp);
    }
    // A code point in category Ll must lower to exactly itself.
    if (general_category(cp) == GC::Ll) {
      ASSERT_EQ(lowered, one) << std::hex << static_cast<std::uint32_t>(cp);
    }
  }
}

TEST(Utf8, RoundTripsEveryScalarValue) {
  std::string text;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    text.clear();
    encode_utf8(text, cp);
    std::size_t pos = 0;
    ASSERT_EQ(decode_utf8(text, pos), cp);
    // The decoder must consume exactly the bytes the encoder wrote, no more and no less.
    ASSERT_EQ(pos, text.size());
  }
}

TEST(Utf8, EncodesInvalidValuesAsReplacement) {
  std::string out;
  encode_utf8(out, 0xD800);
  encode_utf8(out, 0x110000);
  // A surrogate and a value beyond 0x10FFFF are each written as the three-byte U+FFFD.
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

class MalformedUtf8Test : public ::testing::TestWithParam<std::string> {};

TEST_P(MalformedUtf8Test, YieldsReplacementAndAdvancesOneByte) {
  const std::string& text = GetParam();
  std::size_t pos = 0;
  // Each case is rejected at its first byte: a stray continuation, an overlong form, a truncation,
  // an encoded surrogate, a value above 0x10FFFF, or a byte that cannot start a sequence.
  EXPECT_EQ(decode_utf8(text, pos), char32_t{0xFFFD});
  // Advancing exactly one byte lets a caller resume decoding at the very next byte.
  EXPECT_EQ(pos, 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedUtf8Test,
                         ::testing::Values(std::string("\x80"), std::string("\xC0\x80"),
                                           std::string("\xC3"), std::string("\xE2\x82"),
                                           std::string("\xE0\x80\x80"), std::string("\xED\xA0\x80"),
                                           std::string("\xF0\x9F\x98"),
                                           std::string("\xF4\x90\x80\x80"),
                                           std::string("\xF5\x80\x80\x80"), std::string("\xFF")));

TEST(Utf8, DecodingAtTheEndReadsNothing) {
  const std::string text = "a";
  std::size_t pos = 1;
  // At the end of the text, decoding yields U+FFFD without moving pos, so callers must loop while
  // pos < size.
  EXPECT_EQ(decode_utf8(text, pos), char32_t{0xFFFD});
  EXPECT_EQ(pos, 1u);
}

// Only A-Z meet a-z: the neighbours of the letters ('@' and '`', '[' and
// '{') and bytes above 0x7F stay apart, and lengths must match.
TEST(AsciiIequal, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(ascii_iequal("README", "readme"));
  EXPECT_TRUE(ascii_iequal("", ""));
  // These pairs differ by 0x20 like letter cases but lie outside A–Z, so they must not match.
  EXPECT_FALSE(ascii_iequal("@[", "`{"));
  EXPECT_FALSE(ascii_iequal("\xC3\x89", "\xC3\xA9"));  // É and é
  EXPECT_FALSE(ascii_iequal("readme", "readme."));
}

}  // namespace
}  // namespace quenbrix::unicode
