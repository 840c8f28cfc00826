/*
 * Exercises the small value helpers the workspace index is built from. CandidateGroup is a list of
 * unsigned 64-bit members that starts with one member, can grow, and can be sorted in place
 * through its members() span. GroupMap with add_to_group collects such groups under string keys.
 * for_each_path_suffix yields each path suffix that starts at a slash boundary, and directory_of
 * cuts a path at its last slash.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workspace/index_value.hpp"

using namespace quenbrix::workspace;

namespace {

// The suffix keys of `text` as views into it, in for_each_path_suffix's order.
std::vector<std::string_view> path_suffixes(std::string_view text) {
  std::vector<std::string_view> keys;
  for_each_path_suffix(text, [&](std::string_view key) { keys.push_back(key); });
  return keys;
}

// Copies the members into a vector so EXPECT_EQ can compare and print them.
std::vector<std::uint64_t> members(const CandidateGroup& group) {
  return {group.begin(), group.end()};
}

// The group starts as {7}, and the loop pushes 20 down to 11, so the members stay in push order
// until sorted: size 11, front 7, and group[10] is 11, the last one pushed.
TEST(CandidateGroup, GrowsPastItsInlineMemberAndSortsInPlace) {
  CandidateGroup group(7);
  EXPECT_TRUE(group.is_unique());
  EXPECT_EQ(members(group), (std::vector<std::uint64_t>{7}));
  for (std::uint64_t i = 20; i > 10; --i) group.push_back(i);
  EXPECT_FALSE(group.is_unique());
  EXPECT_EQ(group.size(), 11u);
  EXPECT_EQ(group.front(), 7u);
  EXPECT_EQ(group[10], 11u);
  // members() is a mutable view, so sorting the span reorders the group itself, as the final check
  // shows.
  auto span = group.members();
  std::sort(span.begin(), span.end());
  EXPECT_EQ(members(group),
            (std::vector<std::uint64_t>{7, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

// Copies are deep, and a moved-from group stays a valid group of one.
TEST(CandidateGroup, CopyAndMoveKeepMembers) {
  // Size 1 keeps only the member given to the constructor, while sizes 2 and 5 have grown past it.
  for (std::size_t size : {1u, 2u, 5u}) {
    CandidateGroup original(0);
    for (std::uint64_t i = 1; i < size; ++i) original.push_back(i);
    CandidateGroup copy(original);
    copy.push_back(99);
    EXPECT_EQ(original.size(), size);
    CandidateGroup moved(std::move(original));
    EXPECT_EQ(moved.size(), size);
    EXPECT_EQ(original.size(), 1u);
    original.push_back(5);  // still usable
    CandidateGroup assigned(42);
    assigned = std::move(copy);
    EXPECT_EQ(assigned.size(), size + 1);
    EXPECT_EQ(assigned[size], 99u);
    // Copy-assigning over a group that was just move-assigned must give equal members.
    assigned = moved;
    EXPECT_EQ(assigned, moved);
  }
}

// A std::string key and a std::string_view key reach the same entry. Members stay in call order
// (3, then 1) and are not sorted.
TEST(CandidateGroup, GroupMapAppendsInCallOrder) {
  GroupMap map;
  add_to_group(map, std::string_view("k"), 3);
  add_to_group(map, std::string("k"), 1);
  add_to_group(map, std::string_view("other"), 2);
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(members(map.at("k")), (std::vector<std::uint64_t>{3, 1}));
  EXPECT_TRUE(map.at("other").is_unique());
}

struct SuffixCase {
  std::string_view text;
  std::vector<std::string_view> keys;
};

class PathSuffixes : public ::testing::TestWithParam<SuffixCase> {};

// A suffix starts at each non-slash character that opens the text or follows a slash. So "/a//b/"
// gives "a//b/" and "b/", a trailing slash is kept, and "" and "/" give no keys. Case is kept.
TEST_P(PathSuffixes, KeysInOrder) { EXPECT_EQ(path_suffixes(GetParam().text), GetParam().keys); }

INSTANTIATE_TEST_SUITE_P(
    Table, PathSuffixes,
    ::testing::Values(SuffixCase{"a/b/c", {"a/b/c", "b/c", "c"}}, SuffixCase{"Plan", {"Plan"}},
                      SuffixCase{"/a//b/", {"a//b/", "b/"}}, SuffixCase{"docs/", {"docs/"}},
                      SuffixCase{"", {}}, SuffixCase{"/", {}},
                      SuffixCase{"img/Logo.PNG", {"img/Logo.PNG", "Logo.PNG"}}));

// The result is empty when there is no slash or when the only slash leads the path, and "a/" gives
// "a".
TEST(DirectoryOf, TextBeforeTheLastSlash) {
  EXPECT_EQ(directory_of("a/b/c.md"), "a/b");
  EXPECT_EQ(directory_of("c.md"), "");
  EXPECT_EQ(directory_of("/c.md"), "");
  EXPECT_EQ(directory_of("a/"), "a");
}

}  // namespace
