// Wiki links, embeds, md links and their order.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "parser/byte_ranges.hpp"
#include "parser/line_index.hpp"
#include "parser/links.hpp"

namespace qp = quenbrix::parser;
using Opt = std::optional<std::string>;

namespace {

// Each expected link has an optional fragment and alias, and a start byte in the source.
struct WikiCase {
  std::string source;
  // Expected links: kind, target, fragment, alias, raw, start byte.
  std::vector<std::tuple<std::string, std::string, Opt, Opt, std::string, std::uint64_t>> links;
};

class WikiLinks : public ::testing::TestWithParam<WikiCase> {};

// No ranges are excluded. Each result pairs a link's start byte with the link, and its position
// must equal position_at at that byte.
TEST_P(WikiLinks, ScanSplitsAndEscapes) {
  const WikiCase& c = GetParam();
  const qp::LineIndex index = qp::build_line_index(c.source);
  const auto links = qp::scan_wiki_links(c.source, {}, index);
  ASSERT_EQ(links.size(), c.links.size()) << c.source;
  for (std::size_t i = 0; i < links.size(); ++i) {
    const auto& [kind, target, fragment, alias, raw, start] = c.links[i];
    const qp::NoteLink& l = links[i].second;
    EXPECT_EQ(l.kind, kind) << c.source;
    EXPECT_EQ(l.target, target) << c.source;
    EXPECT_EQ(l.fragment, fragment) << c.source;
    EXPECT_EQ(l.alias, alias) << c.source;
    EXPECT_EQ(l.raw, raw) << c.source;
    EXPECT_EQ(links[i].first, start) << c.source;
    EXPECT_EQ(l.position, qp::position_at(index, c.source, start));
  }
}

// This is shared as the expected empty fragment or alias in the tables below.
const Opt none;

// The cases show how a link is split and escaped. The first "#" splits off the fragment and the
// first "|" splits off the alias. An empty fragment or alias becomes none. The target keeps its
// spaces. A backslash is dropped from the target, and "\\|" still splits. A backslash before "[["
// or "!" escapes it, while a doubled backslash escapes only itself, so the link then starts at
// byte 2. A "]" or a line feed inside a candidate drops it. The first "]]" closes a link, so
// "[[[a]]" gives the target "[a".
INSTANTIATE_TEST_SUITE_P(
    Table, WikiLinks,
    ::testing::Values(
        WikiCase{"[[Page]]", {{"wiki", "Page", none, none, "[[Page]]", 0}}},
        WikiCase{"![[img.png]]", {{"embed", "img.png", none, none, "![[img.png]]", 0}}},
        WikiCase{"[[Page#Sec|Shown]]", {{"wiki", "Page", "Sec", "Shown", "[[Page#Sec|Shown]]", 0}}},
        WikiCase{"[[a#b#c|d|e]]", {{"wiki", "a", "b#c", "d|e", "[[a#b#c|d|e]]", 0}}},
        WikiCase{"[[#Sec]]", {{"wiki", "", "Sec", none, "[[#Sec]]", 0}}},
        WikiCase{"[[a|]] [[a#]] [[]]",
                 {{"wiki", "a", none, none, "[[a|]]", 0},
                  {"wiki", "a", none, none, "[[a#]]", 7},
                  {"wiki", "", none, none, "[[]]", 14}}},
        WikiCase{"[[ a ]]", {{"wiki", " a ", none, none, "[[ a ]]", 0}}},
        WikiCase{"[[a\\b]]", {{"wiki", "ab", none, none, "[[a\\b]]", 0}}},
        WikiCase{"[[a\\|b]]", {{"wiki", "a", none, "b", "[[a\\|b]]", 0}}}, WikiCase{"\\[[a]]", {}},
        WikiCase{"\\\\[[a]]", {{"wiki", "a", none, none, "[[a]]", 2}}},
        WikiCase{"\\![[a]]", {{"wiki", "a", none, none, "[[a]]", 2}}},
        WikiCase{"\\\\![[a]]", {{"embed", "a", none, none, "![[a]]", 2}}}, WikiCase{"[[a\nb]]", {}},
        WikiCase{"[[a]b]]", {}}, WikiCase{"[[a]]]", {{"wiki", "a", none, none, "[[a]]", 0}}},
        WikiCase{"[[[a]]", {{"wiki", "[a", none, none, "[[[a]]", 0}}},
        // An unclosed "[[" does not hide the next link; a dropped candidate
        // resumes the scan after its "]]".
        WikiCase{"[[x [[y]] [[a]b]] [[z]]",
                 {{"wiki", "x [[y", none, none, "[[x [[y]]", 0},
                  {"wiki", "z", none, none, "[[z]]", 18}}},
        WikiCase{"[[x\n[[y]]", {{"wiki", "y", none, none, "[[y]]", 4}}},
        WikiCase{"[[a [[b\n[[c]]", {{"wiki", "c", none, none, "[[c]]", 8}}},
        WikiCase{"[[a\n]] [[b]]", {{"wiki", "b", none, none, "[[b]]", 7}}},
        WikiCase{"[[a]]]] [[b\n]]", {{"wiki", "a", none, none, "[[a]]", 0}}},
        WikiCase{"\xC3\xA9 [[a]]", {{"wiki", "a", none, none, "[[a]]", 3}}}));

// Each call merges the given ranges and keeps the links whose start byte is not excluded, as
// "kind:target".
TEST(WikiLinks, DroppedOnlyWhenTheStartIsExcluded) {
  auto targets = [](const std::string& src, std::vector<qp::ByteRange> ranges) {
    std::vector<std::string> out;
    for (const auto& l :
         qp::scan_wiki_links(src, qp::merge_ranges(std::move(ranges)), qp::build_line_index(src))) {
      out.push_back(l.second.kind + ":" + l.second.target);
    }
    return out;
  };
  using V = std::vector<std::string>;
  // The range {0, 7} covers "`[[a]]`" from its start, so only c remains.
  EXPECT_EQ(targets("`[[a]]` [[c]]", {{0, 7}}), (V{"wiki:c"}));
  // Ending inside a range does not matter; an embed starts at its "!".
  EXPECT_EQ(targets("[[a`]]`", {{3, 7}}), (V{"wiki:a`"}));
  EXPECT_EQ(targets("![[a]]", {{1, 6}}), (V{"embed:a"}));
  // Here the range covers the "!" at byte 1, and no link is found at all, not even the plain
  // "[[a]]" at byte 2.
  EXPECT_EQ(targets("x![[a]]", {{1, 2}}), (V{}));
}

// The é is one code point, so "[" is at column 3 and code-point offset 2, though it sits at byte
// 3.
TEST(WikiLinks, PositionCountsCodePoints) {
  const std::string src = "\xC3\xA9 [[a]]";
  const auto links = qp::scan_wiki_links(src, {}, qp::build_line_index(src));
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].second.position, (qp::SourcePosition{1, 3, 2}));
}

// kept says whether a link is expected at all. When kept is false, target and fragment are not
// checked.
struct MdCase {
  std::string url;
  bool kept;
  std::string target;
  Opt fragment;
};

class MdLinks : public ::testing::TestWithParam<MdCase> {};

// The candidate spans the whole "[t](url)" with text "t", so raw is src and the alias is "t".
TEST_P(MdLinks, SchemeAndProtocolRelativeUrlsAreDropped) {
  const MdCase& c = GetParam();
  const std::string src = "[t](" + c.url + ")";
  const qp::LinkCandidate cand{c.url, "t", 0, src.size()};
  const auto link = qp::md_link_from_candidate(cand, src, {}, qp::build_line_index(src));
  ASSERT_EQ(link.has_value(), c.kept) << c.url;
  if (!c.kept) return;
  EXPECT_EQ(link->second.kind, "md");
  EXPECT_EQ(link->second.target, c.target);
  EXPECT_EQ(link->second.fragment, c.fragment);
  EXPECT_EQ(link->second.alias, Opt("t"));
  EXPECT_EQ(link->second.raw, src);
}

// The table drops a letter followed by letters, digits, "+", "." or "-" and then ":", such as
// "mailto:x", "C:/x", "a+b.c-d:x" and "a:". It also drops a leading "//". It keeps "1a:b" (starts
// with a digit), "./a:b", "a b:c" and ":x". A ":" after "#" stays in the fragment.
INSTANTIATE_TEST_SUITE_P(
    Table, MdLinks,
    ::testing::Values(MdCase{"Page.md#Sec", true, "Page.md", "Sec"},
                      MdCase{"#Sec", true, "", "Sec"}, MdCase{"a#", true, "a", none},
                      MdCase{"", true, "", none}, MdCase{"1a:b", true, "1a:b", none},
                      MdCase{"./a:b", true, "./a:b", none}, MdCase{"a b:c", true, "a b:c", none},
                      MdCase{":x", true, ":x", none}, MdCase{"mailto:x", false, "", none},
                      MdCase{"C:/x", false, "", none}, MdCase{"a+b.c-d:x", false, "", none},
                      MdCase{"//host/x", false, "", none}, MdCase{"a:", false, "", none},
                      MdCase{"x.md#a:b", true, "x.md", "a:b"}));

// The candidate {"y", "", 2, 7} spans "[](y)". The range {1, 3} covers its start byte 2, so it is
// dropped. An end of 8 runs past the 7-byte text, and an end equal to the start spans nothing, so
// both are dropped too.
TEST(MdLinks, EmptyTextHasNoAliasAndExcludedOrBadRangesAreDropped) {
  const std::string src = "x [](y)";
  const qp::LineIndex index = qp::build_line_index(src);
  const auto link = qp::md_link_from_candidate({"y", "", 2, 7}, src, {}, index);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->second.alias, none);
  EXPECT_EQ(link->second.position, (qp::SourcePosition{1, 3, 2}));
  EXPECT_FALSE(qp::md_link_from_candidate({"y", "", 2, 7}, src, qp::merge_ranges({{1, 3}}), index));
  EXPECT_FALSE(qp::md_link_from_candidate({"y", "", 2, 8}, src, {}, index));
  EXPECT_FALSE(qp::md_link_from_candidate({"y", "", 2, 2}, src, {}, index));
}

// Links are given at offsets 0, 9, 4 and 0, so the result reads a, d, c, b. At the tie at 0, the
// wiki link "a" stays before the md link "d".
TEST(LinkOrder, StableByOffsetWithWikiBeforeMdOnTies) {
  std::vector<qp::KeyedLink> links;
  auto add = [&](std::uint64_t at, const char* kind, const char* target) {
    qp::NoteLink l;
    l.kind = kind;
    l.target = target;
    links.emplace_back(at, l);
  };
  add(0, "wiki", "a");
  add(9, "embed", "b");
  add(4, "md", "c");
  add(0, "md", "d");
  const auto sorted = qp::sort_links_by_offset(std::move(links));
  std::vector<std::string> targets;
  for (const auto& l : sorted) targets.push_back(l.target);
  EXPECT_EQ(targets, (std::vector<std::string>{"a", "d", "c", "b"}));
}

}  // namespace
