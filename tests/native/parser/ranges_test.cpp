// Front matter, merging and masking of byte ranges, math masking.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "parser/byte_ranges.hpp"
#include "parser/front_matter.hpp"
#include "parser/line_index.hpp"
#include "parser/math_mask.hpp"

namespace qp = quenbrix::parser;
using Ranges = std::vector<qp::ByteRange>;

namespace {

struct FrontCase {
  std::string text;
  bool found;
  std::string body;
  std::uint64_t end;
};

class FrontMatter : public ::testing::TestWithParam<FrontCase> {};

TEST_P(FrontMatter, BodyAndRange) {
  const FrontCase& c = GetParam();
  const auto fm = qp::find_front_matter(c.text);
  ASSERT_EQ(fm.has_value(), c.found) << c.text;
  if (!c.found) return;
  EXPECT_EQ(fm->body, c.body);
  EXPECT_EQ(fm->range, (qp::ByteRange{0, c.end}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrontMatter,
    ::testing::Values(FrontCase{"---\ntitle: A\n---\ntext", true, "title: A", 17},
                      FrontCase{"---\n---", true, "", 7}, FrontCase{"---\n...\n", true, "", 8},
                      FrontCase{"---\n\n---\n", true, "", 9},
                      FrontCase{"---\na\n\n---", true, "a\n", 10},
                      FrontCase{"---\r\nk: v\r\n---\r\nx", true, "k: v", 16},
                      FrontCase{"---\na\r\nb\r\n---", true, "a\r\nb", 13},
                      FrontCase{"---\n --- \n---\n", true, " --- ", 14},
                      FrontCase{"---", false, "", 0}, FrontCase{"---\na", false, "", 0},
                      FrontCase{"--- \n---", false, "", 0}, FrontCase{"...\n---", false, "", 0},
                      FrontCase{"\xEF\xBB\xBF---\na\n---", false, "", 0}));

TEST(MergeRanges, SortsAndJoinsTouchingOrOverlappingRanges) {
  EXPECT_EQ(qp::merge_ranges({{5, 8}, {0, 5}}).ranges, (Ranges{{0, 8}}));
  EXPECT_EQ(qp::merge_ranges({{6, 8}, {0, 5}}).ranges, (Ranges{{0, 5}, {6, 8}}));
  EXPECT_EQ(qp::merge_ranges({{2, 4}, {0, 10}}).ranges, (Ranges{{0, 10}}));
  EXPECT_EQ(qp::merge_ranges({{0, 10}, {2, 4}, {12, 12}, {11, 13}}).ranges,
            (Ranges{{0, 10}, {11, 13}}));
}

TEST(ExcludedRanges, ContainsIsHalfOpen) {
  const qp::ExcludedRanges r = qp::merge_ranges({{4, 9}, {12, 14}});
  EXPECT_TRUE(r.contains(4));
  EXPECT_TRUE(r.contains(8));
  EXPECT_FALSE(r.contains(3));
  EXPECT_FALSE(r.contains(9));
  EXPECT_TRUE(r.contains(13));
  EXPECT_FALSE(r.contains(14));
  EXPECT_FALSE(qp::ExcludedRanges{}.contains(0));
}

TEST(MaskRanges, BlanksEveryByteButLineFeeds) {
  EXPECT_EQ(qp::mask_ranges("a\xC3\xA9"
                            "b\n",
                            {{1, 4}}),
            "a   \n");
  EXPECT_EQ(qp::mask_ranges("ab\r\ncd", {{3, 5}, {1, 4}}), "a  \n d");

  // Long ranges are blanked sixteen bytes at a time: line feeds in every
  // lane, ranges starting and ending inside a block.
  std::string text;
  for (int i = 0; i < 300; ++i) text += i % 7 == 0 ? "\n" : i % 5 == 0 ? "\xC3\xA9" : "x";
  for (const qp::ByteRange r :
       {qp::ByteRange{0, text.size()}, qp::ByteRange{3, 150}, qp::ByteRange{1, text.size() - 2}}) {
    std::string expected = text;
    for (std::size_t i = r.start; i < r.end; ++i) expected[i] = text[i] == '\n' ? '\n' : ' ';
    EXPECT_EQ(qp::mask_ranges(text, {r}), expected) << r.start << " " << r.end;
  }
}

TEST(MaskRanges, RangeOffACharacterBoundaryIsAnInvariantFailure) {
  EXPECT_THROW(qp::mask_ranges("a\xC3\xA9", {{0, 2}}), std::logic_error);
  EXPECT_THROW(qp::mask_ranges("ab", {{1, 3}}), std::logic_error);
}

struct MathCase {
  std::string source;
  Ranges walk;
  Ranges display;
  Ranges excluded;
  std::string masked;
};

class MaskMath : public ::testing::TestWithParam<MathCase> {};

TEST_P(MaskMath, PairsDollarsAndMasks) {
  const MathCase& c = GetParam();
  const qp::MaskedSource m = qp::mask_math(c.source, std::nullopt, c.walk);
  EXPECT_EQ(m.display_math, c.display) << c.source;
  EXPECT_EQ(m.excluded.ranges, c.excluded) << c.source;
  EXPECT_EQ(m.masked(), c.masked) << c.source;
  EXPECT_EQ(m.masked().size(), c.source.size());
  // The text alone, as tag_positions asks for it: the same text, no ranges.
  const qp::MaskedSource t = qp::mask_math(c.source, std::nullopt, c.walk, true);
  EXPECT_EQ(t.masked(), c.masked) << c.source;
  EXPECT_TRUE(t.display_math.empty()) << c.source;
  EXPECT_TRUE(t.excluded.ranges.empty()) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaskMath,
    ::testing::Values(
        MathCase{"$$\nx\n$$", {}, {{0, 7}}, {{0, 7}}, "  \n \n  "},
        // An even marker count pairs every two markers, blank lines or not.
        MathCase{"$$a\n\nb$$", {}, {{0, 8}}, {{0, 8}}, "   \n\n   "},
        // Odd: a pair around a blank line is rejected for display math, but
        // the sequential "$$" spans do not look at blank lines.
        MathCase{"$$a\n\nb$$ $$c$$ $$",
                 {},
                 {{6, 11}, {12, 17}},
                 {{0, 8}, {9, 14}},
                 "   \n\n          $$"},
        MathCase{"$$", {}, {}, {}, "$$"}, MathCase{"$$$", {}, {}, {}, "$$$"},
        // Pairs side by side are one range.
        MathCase{
            "$$a$$$$b$$ $$c$$", {}, {{0, 10}, {11, 16}}, {{0, 10}, {11, 16}}, std::string(16, ' ')},
        MathCase{"Cost $5 and $10.", {}, {}, {{5, 13}}, "Cost         10."},
        MathCase{"a $b\nc$ d", {}, {}, {}, "a $b\nc$ d"},
        MathCase{"\\$x$", {}, {}, {{1, 4}}, "\\   "},
        MathCase{"a $$ b $c$", {}, {}, {{7, 10}}, "a $$ b    "},
        // A code span (from the walk) holding "$a", then a lone "$".
        MathCase{"`$a` b $", {{0, 4}}, {}, {{0, 4}}, "     b $"},
        // Nothing to exclude: the text reads as the source.
        MathCase{"plain [[x]] #t", {}, {}, {}, "plain [[x]] #t"},
        // Walk ranges out of order and overlapping, then a "$" span
        // between two of them.
        MathCase{"`a$` $b$ `c`",
                 {{9, 12}, {0, 4}, {2, 4}},
                 {},
                 {{0, 4}, {5, 8}, {9, 12}},
                 "            "},
        // "$" spans on both sides of a "$$" pair and a code span.
        MathCase{"$a$ $$b$$ `c` $d$",
                 {{10, 13}},
                 {{4, 9}},
                 {{0, 3}, {4, 9}, {10, 13}, {14, 17}},
                 std::string(17, ' ')},
        // A math span touching a code range merges with it.
        MathCase{"`a`$b$", {{0, 3}}, {}, {{0, 6}}, "      "}));

TEST(MaskMath, FrontMatterRangeIsExcludedAndMasked) {
  const std::string src = "---\na: $x\n---\n$y$";
  const qp::MaskedSource m = qp::mask_math(src, qp::ByteRange{0, 14}, {});
  EXPECT_EQ(m.excluded.ranges, (Ranges{{0, 17}}));
  EXPECT_EQ(m.masked(), "   \n     \n   \n   ");
}

}  // namespace
