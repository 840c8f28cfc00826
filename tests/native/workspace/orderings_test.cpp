/*
 * Checks the workspace orderings: path keys sort by unsigned bytes with a prefix before anything
 * that extends it, lists of strings compare element by element with a shorter prefix first, and
 * the row, group and reversed-component sorts reorder in place by those rules. Each row carries
 * its input position, so a test can read back the permutation it got.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "workspace/orderings.hpp"

using namespace quenbrix::workspace;

namespace {

// Byte values decide: space (0x20) < '-' (0x2D) < '/' (0x2F) < '0' (0x30) puts "a b" < "a-b" <
// "a/b" < "a0"; "b\x7f" before "b\x80" shows the bytes compare unsigned, and "É" (C3 89) precedes
// "é" (C3 A9), both after all ASCII.
TEST(ByteOrder, SortsByUnsignedBytesPrefixFirst) {
  std::vector<std::string_view> keys{"a/b", "a-b", "a b",  "a0",   "a/c",   "a",    "é",
                                     "z",   "É",   "Plan", "plan", "b\x80", "b\x7f"};
  sort_path_keys(keys);
  EXPECT_EQ(keys, (std::vector<std::string_view>{"Plan", "a", "a b", "a-b", "a/b", "a/c", "a0",
                                                 "b\x7f", "b\x80", "plan", "z", "É", "é"}));
}

TEST(ByteOrder, SortPathKeysWorkedTable) {
  std::vector<std::string> owned{"a/b.md", "a.md", "a-b.md", "A.md"};
  std::vector<std::string_view> keys(owned.begin(), owned.end());
  sort_path_keys(keys);
  // '-' (0x2D) < '.' (0x2E) < '/' (0x2F) puts a-b.md before a.md before a/b.md, and 'A' (0x41)
  // precedes every lower-case name.
  EXPECT_EQ(keys, (std::vector<std::string_view>{"A.md", "a-b.md", "a.md", "a/b.md"}));
  // The views still point at the original texts: nothing was copied.
  EXPECT_EQ(keys[0].data(), owned[3].data());
}

TEST(ListOrder, ElementWiseThenShorterFirst) {
  using L = std::vector<std::string>;
  EXPECT_TRUE(list_less(L{"b"}, L{"b", "a"}));
  EXPECT_FALSE(list_less(L{"b", "a"}, L{"b"}));
  EXPECT_TRUE(list_less(L{"b", "a"}, L{"b", "x"}));
  // Element by element, not by the joined text: ["a", "b"] < ["a b"] even
  // though "a/b" > "a b".
  EXPECT_TRUE(list_less(L{"a", "b"}, L{"a b"}));
  EXPECT_FALSE(list_less(L{"b", "a"}, L{"b", "a"}));
  // An empty list is a prefix of every list, so it is less even than a list holding one empty
  // string.
  EXPECT_TRUE(list_less(L{}, L{""}));
}

struct Row {
  std::string id;
  int input;
};

TEST(SortNoteRowsById, NumbersNotesInIdOrder) {
  std::vector<Row> rows{{"b", 0}, {"A", 1}, {"a/c", 2}, {"a", 3}};
  sort_note_rows_by_id(rows);
  std::vector<int> inputs;
  for (const Row& r : rows) inputs.push_back(r.input);
  // The ids in byte order are A, a, a/c, b, whose input positions are 1, 3, 2, 0.
  EXPECT_EQ(inputs, (std::vector<int>{1, 3, 2, 0}));

  std::vector<Row> none;
  sort_note_rows_by_id(none);
  EXPECT_TRUE(none.empty());
}

TEST(SortNoteGroupsById, OrdersByIdWhateverTheFillOrder) {
  std::vector<Row> notes{{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}};
  std::vector<std::uint64_t> group{3, 0, 2};
  // The group holds indexes into notes: 3, 0, 2 carry ids d, a, c, which sort to a, c, d and so to
  // 0, 2, 3.
  sort_note_groups_by_id(group, notes);
  EXPECT_EQ(group, (std::vector<std::uint64_t>{0, 2, 3}));
}

TEST(SortAttachmentGroupsByPath, ExactBytesUpperCaseFirst) {
  const std::vector<std::string> paths{"img/logo.png", "IMG/Logo.png", "img/Logo.png"};
  std::vector<std::uint64_t> group{0, 1, 2};
  sort_attachment_groups_by_path(group, paths);
  // No case folding: "IMG/" (0x49) < "img/L" (0x4C) < "img/l" (0x6C) gives 1, 2, 0.
  EXPECT_EQ(group, (std::vector<std::uint64_t>{1, 2, 0}));

  const std::vector<std::string> two{"b/x.png", "a/x.png"};
  std::vector<std::uint64_t> g2{0, 1};
  sort_attachment_groups_by_path(g2, two);
  EXPECT_EQ(g2, (std::vector<std::uint64_t>{1, 0}));
}

TEST(SortByReversedComponents, KeysAndStableTies) {
  const std::vector<std::string> paths{"x/b", "b", "a/b", "A/B"};
  std::vector<ReversedComponentKey> keys;
  for (const std::string& p : paths) keys.push_back(reversed_component_key(p));
  // A key lists the lower-cased components last first with empty ones dropped, so x/b gives [b, x]
  // and A/B the same key as a/b.
  EXPECT_EQ(keys[0], (ReversedComponentKey{"b", "x"}));
  EXPECT_EQ(keys[3], (ReversedComponentKey{"b", "a"}));
  EXPECT_EQ(reversed_component_key("/a//B/"), (ReversedComponentKey{"b", "a"}));
  EXPECT_TRUE(reversed_component_key("//").empty());

  std::vector<std::size_t> group{0, 1, 2, 3};
  sort_by_reversed_components(group, keys);
  // The keys are [b, x], [b], [b, a], [b, a]: the prefix [b] comes first, [b, a] precedes [b, x],
  // and the tie between 2 and 3 keeps their input order.
  EXPECT_EQ(group, (std::vector<std::size_t>{1, 2, 3, 0}));

  // Equal keys keep their input order in either direction.
  std::vector<std::size_t> reversed{3, 2, 1, 0};
  sort_by_reversed_components(reversed, keys);
  EXPECT_EQ(reversed, (std::vector<std::size_t>{1, 3, 2, 0}));
}

}  // namespace
