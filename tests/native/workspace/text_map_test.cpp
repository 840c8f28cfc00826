/*
 * Tests for TextMap and TextSet, string-keyed hash containers whose keys may hold NUL bytes and
 * are kept in storage owned by the container. The awkward_keys list drives the lookup, iteration
 * and set tests; each test builds its own container, so no state is shared between them. The
 * checks cover duplicate insertion, a hash computed ahead of insertion, a per-container seed,
 * reserve, copies and moves, and move-only values.
 */
#include "workspace/text_map.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/check.hpp"

using namespace quenbrix::workspace;
using quenbrix::platform::InvariantFailure;
using namespace std::string_literals;

namespace {

// Keys that stress the byte handling: the empty key, keys that differ only
// after a NUL byte, prefixes of each other, long keys, and many short ones.
std::vector<std::string> awkward_keys() {
  // The 4999-byte 'x' key later probed as absent is a proper prefix of both 5000-byte keys, so a
  // match on a shared prefix alone would make that check fail.
  std::vector<std::string> keys = {"",
                                   "a"s,
                                   "a\0"s,
                                   "a\0b"s,
                                   "a\0c"s,
                                   "\0"s,
                                   "\0\0"s,
                                   "ab",
                                   "abc",
                                   std::string(5000, 'x'),
                                   std::string(5000, 'x') + "y",
                                   std::string(70000, 'z')};
  // The loop adds keys for i from 0 to 4999, giving 5012 keys in all; "notes/5000.md" therefore
  // stays absent.
  for (int i = 0; i < 5000; ++i) keys.push_back("notes/" + std::to_string(i) + ".md");
  return keys;
}

TEST(TextMap, FindsEveryKeyAcrossGrowth) {
  const std::vector<std::string> keys = awkward_keys();
  TextMap<std::size_t> map;
  std::size_t key_bytes = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Every other key is hashed ahead of its insertion.
    auto [it, added] = i % 2 ? map.emplace(map.hashed(keys[i]), i) : map.emplace(keys[i], i);
    ASSERT_TRUE(added) << i;
    EXPECT_EQ(it->first, keys[i]);
    key_bytes += keys[i].size();
  }
  ASSERT_EQ(map.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto it = map.find(keys[i]);
    ASSERT_NE(it, map.end()) << i;
    EXPECT_EQ(it->second, i);
    EXPECT_EQ(it->first, keys[i]);
    EXPECT_TRUE(map.contains(keys[i]));
  }
  // A second insertion of a key keeps the first value.
  for (std::size_t i = 0; i < keys.size(); i += 97) {
    auto [it, added] = map.emplace(keys[i], 0u);
    EXPECT_FALSE(added);
    EXPECT_EQ(it->second, i);
    auto [hashed_it, hashed_added] = map.emplace(map.hashed(keys[i]), 0u);
    EXPECT_FALSE(hashed_added);
    // Equal iterators show that the raw and pre-hashed lookups reach the very same entry.
    EXPECT_EQ(hashed_it, it);
  }
  EXPECT_EQ(map.size(), keys.size());
  for (std::string_view absent :
       {"b"s, "a\0d"s, "\0\0\0"s, "notes/5000.md"s, std::string(4999, 'x')}) {
    EXPECT_EQ(map.find(absent), map.end());
    EXPECT_EQ(map.count(absent), 0u);
  }
  EXPECT_THROW(map.at("missing"), InvariantFailure);
  // Key bytes live in a few doubling blocks, not one allocation per key.
  EXPECT_LE(map.key_block_count(), std::bit_width(key_bytes) + 1u);
}

TEST(TextMap, IterationVisitsEveryEntryOnce) {
  const std::vector<std::string> keys = awkward_keys();
  // Each n takes the first n keys, so the small maps hold the empty, NUL and prefix keys.
  for (std::size_t n : {0u, 1u, 8u, 9u, 300u}) {
    TextMap<int> map;
    for (std::size_t i = 0; i < n; ++i) map.emplace(keys[i], 0);
    // Values are raised through mutable iteration; the const pass below then finds 2 if an entry
    // was visited twice, and the sorted comparison fails if one was skipped.
    for (auto& [key, value] : map) ++value;
    std::vector<std::string> seen;
    for (const auto& [key, value] : std::as_const(map)) {
      EXPECT_EQ(value, 1) << key;
      seen.emplace_back(key);
    }
    std::vector<std::string> expected(keys.begin(), keys.begin() + n);
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected) << n;
  }
}

TEST(TextMap, EveryMapHasItsOwnSeed) {
  TextMap<int> a, b;
  TextSet c;
  const HashKeys ka = a.hash_function().keys(), kb = b.hash_function().keys();
  // The seeds count as equal only if both halves match.
  EXPECT_FALSE(ka.k0 == kb.k0 && ka.k1 == kb.k1);
  EXPECT_NE(a.hash_function()("plan"), b.hash_function()("plan"));
  // A TextSet gets its own seed too, not the one of a TextMap.
  EXPECT_NE(a.hash_function()("plan"), c.hash_function()("plan"));
}

TEST(TextMap, ReserveThenFillNeitherGrowsNorMoves) {
  TextMap<std::string> map;
  map.reserve(1000);
  const std::size_t buckets = map.bucket_count();
  // Reserving 1000 must yield more than 1000 buckets, so the fill below stays within capacity.
  ASSERT_GT(buckets, 1000u);
  const std::string* first = &map.emplace("k0", "v0").first->second;
  for (int i = 1; i < 1000; ++i) map.emplace("k" + std::to_string(i), "v" + std::to_string(i));
  EXPECT_EQ(map.bucket_count(), buckets);
  // The same address means no rehash moved the value stored first.
  EXPECT_EQ(&map.find("k0")->second, first);
  EXPECT_EQ(*first, "v0");
  EXPECT_EQ(map.at("k999"), "v999");
}

TEST(TextMap, KeyViewsOutliveGrowthAndMoves) {
  TextMap<int> map;
  // The view points into the map's key storage, not into the temporary argument.
  const std::string_view key = map.emplace("kept/key.md", 1).first->first;
  for (int i = 0; i < 10000; ++i) map.emplace(std::to_string(i), i);
  TextMap<int> moved = std::move(map);
  EXPECT_EQ(key, "kept/key.md");
  // The moved-to map holds the very bytes the view points at, so the move carried the key storage
  // over without copying it.
  EXPECT_EQ(moved.find("kept/key.md")->first.data(), key.data());
}

TEST(TextMap, CopiesStoreTheirOwnKeys) {
  // The optional lets the source map be destroyed before the copies are read.
  std::optional<TextMap<std::string>> original(std::in_place);
  for (int i = 0; i < 100; ++i) original->emplace("key" + std::to_string(i), std::to_string(i));
  TextMap<std::string> copy = *original;
  TextMap<std::string> assigned;
  assigned.emplace("stale", "x");
  // Assignment must drop the entry "stale" held before.
  assigned = copy;
  original.reset();
  for (const TextMap<std::string>* map : {&copy, &assigned}) {
    ASSERT_EQ(map->size(), 100u);
    EXPECT_FALSE(map->contains("stale"));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(map->at("key" + std::to_string(i)), std::to_string(i));
  }
}

TEST(TextMap, HoldsMoveOnlyValues) {
  TextMap<std::unique_ptr<int>> map;
  for (int i = 0; i < 1000; ++i) map.emplace(std::to_string(i), std::make_unique<int>(i));
  auto spare = std::make_unique<int>(-1);
  EXPECT_FALSE(map.emplace("7", std::move(spare)).second);
  EXPECT_NE(spare, nullptr);  // not consumed when the key exists
  // insert_or_assign reports no insertion for an existing key, yet it still replaces the value, as
  // the check on "7" then shows.
  EXPECT_FALSE(map.insert_or_assign("7", std::move(spare)).second);
  EXPECT_EQ(*map.at("7"), -1);
  for (int i = 0; i < 1000; ++i) {
    if (i != 7) {
      EXPECT_EQ(*map.at(std::to_string(i)), i);
    }
  }
  TextMap<std::unique_ptr<int>> moved = std::move(map);
  EXPECT_EQ(moved.size(), 1000u);
  EXPECT_EQ(*moved.at("999"), 999);
}

TEST(TextSet, InsertsOnceAndListsMembers) {
  TextSet set;
  for (const std::string& key : awkward_keys()) EXPECT_TRUE(set.insert(key).second);
  // The second pass inserts the same keys again, and every insert must report a duplicate.
  for (const std::string& key : awkward_keys()) EXPECT_FALSE(set.insert(key).second);
  EXPECT_EQ(set.size(), awkward_keys().size());
  EXPECT_TRUE(set.contains("a\0b"s));
  EXPECT_FALSE(set.contains("a\0d"s));
  std::vector<std::string> members(set.begin(), set.end());
  std::vector<std::string> expected = awkward_keys();
  std::sort(members.begin(), members.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(members, expected);
}

}  // namespace
