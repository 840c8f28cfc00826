/*
 * Checks decoding of a physical path snapshot, a list of (key, (tag, path)) entries, into a map
 * from workspace-relative path to PhysicalFact, and building a git tree from entries of the same
 * shape. Decoding walks the entries in order and stops at the first bad one, checking each entry's
 * key before its tag; a later entry for a key replaces an earlier one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "workspace/path_entries.hpp"

using namespace quenbrix::workspace;

namespace {

struct SnapshotCase {
  const char* name;
  std::vector<PathEntry> entries;
  std::optional<std::string> error;  // else the decode succeeds
};
void PrintTo(const SnapshotCase& c, std::ostream* os) { *os << c.name; }

class DecodeSnapshot : public ::testing::TestWithParam<SnapshotCase> {};

TEST_P(DecodeSnapshot, RefusesTheFirstBadEntry) {
  auto decoded = decode_physical_snapshot(GetParam().entries);
  if (GetParam().error) {
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error(), *GetParam().error);
  } else {
    EXPECT_TRUE(decoded.ok());
  }
}

// Reported for a tag the decoder does not know; "Missing" shows that the match is case-sensitive.
const char* kTag = "invalid physical path snapshot tag";

// Message for a key that is not a normalised workspace-relative path, quoting the key as given.
std::string bad_key(const std::string& key) {
  return "invalid physical path snapshot key '" + key +
         "': not a normalised workspace-relative path";
}

// The empty key names the root and is accepted. KeyBeforeItsTag has both a bad key and a bad tag
// yet reports the key; EntriesInOrder reports the first entry's tag although the second key is
// also bad.
INSTANTIATE_TEST_SUITE_P(
    Entries, DecodeSnapshot,
    ::testing::Values(
        SnapshotCase{"Empty", {}, std::nullopt},
        SnapshotCase{"RootAndNames",
                     {{"", {"canonical", ""}}, {"a/b.md", {"missing", "x"}}, {"c", {"opaque", ""}}},
                     std::nullopt},
        SnapshotCase{"AbsoluteKey", {{"/etc", {"missing", ""}}}, bad_key("/etc")},
        SnapshotCase{"DotDotKey", {{"a/../../x", {"missing", ""}}}, bad_key("a/../../x")},
        SnapshotCase{"DotKey", {{"./a", {"missing", ""}}}, bad_key("./a")},
        SnapshotCase{"EmptyComponent", {{"a//b", {"missing", ""}}}, bad_key("a//b")},
        SnapshotCase{"TrailingSlash", {{"a/", {"missing", ""}}}, bad_key("a/")},
        SnapshotCase{"TagIsCaseSensitive", {{"a", {"Missing", ""}}}, kTag},
        SnapshotCase{"KeyBeforeItsTag", {{"/a", {"bogus", ""}}}, bad_key("/a")},
        SnapshotCase{"EntriesInOrder", {{"a", {"bogus", ""}}, {"/b", {"missing", ""}}}, kTag},
        SnapshotCase{
            "LaterBadKey", {{"a", {"missing", ""}}, {"../b", {"missing", ""}}}, bad_key("../b")}),
    [](const auto& info) { return info.param.name; });

TEST(DecodeSnapshot, CanonicalPathOnlyForCanonical) {
  // Only a canonical entry keeps its path: the text given with missing and opaque is dropped, so
  // o's fact has an empty path, and the two entries for a leave three facts.
  auto decoded = decode_physical_snapshot({{"a", {"canonical", "b/c"}},
                                           {"m", {"missing", "ignored"}},
                                           {"o", {"opaque", "ignored"}},
                                           {"a", {"missing", ""}}});
  ASSERT_TRUE(decoded.ok());
  const auto& facts = decoded.value();
  ASSERT_EQ(facts.size(), 3u);
  EXPECT_EQ(facts.at("a"), PhysicalFact::missing());  // a later entry replaces an earlier one
  EXPECT_EQ(facts.at("m"), PhysicalFact::missing());
  EXPECT_EQ(facts.at("o").kind, PhysicalFact::Kind::Opaque);
  EXPECT_TRUE(facts.at("o").path.empty());

  auto canonical = decode_physical_snapshot({{"a", {"canonical", "b/c"}}});
  EXPECT_EQ(canonical.value().at("a"), PhysicalFact::canonical("b/c"));
}

TEST(GitTreeFromEntries, EntriesBecomeTreeEntries) {
  // The symlink entry names another tree path, so link/a.md resolves through it to docs/a.md,
  // while a path with no entry comes back missing.
  const GitTree tree = git_tree_from_entries(
      {{"docs", {"directory", ""}}, {"docs/a.md", {"blob", ""}}, {"link", {"symlink", "docs"}}});
  EXPECT_EQ(resolve_tree_path(tree, "link/a.md"), PhysicalFact::canonical("docs/a.md"));
  EXPECT_EQ(resolve_tree_path(tree, "docs/b.md"), PhysicalFact::missing());
}

}  // namespace
