/*
 * Checks resolve_tree_path against a GitTree built from (path, entry) pairs, where an entry holds
 * a kind string and a link target. Each table row names a tree, a path to walk and the
 * PhysicalFact expected: canonical with the path reached, missing, or opaque. The rows fix how
 * links are followed and rewritten, when a walk gives up as opaque, and how '/' splits paths. Two
 * more tests cover duplicate entries, moved trees and a path 2000 levels deep.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "workspace/git_tree.hpp"

using namespace quenbrix::workspace;

namespace {

using Entries = std::vector<std::pair<std::string, GitTreeEntry>>;

// Only the "symlink" kind uses the second field. These helpers leave it empty for the other kinds,
// and the LinkTargetIgnoredForOtherKinds row shows that a target given there is ignored.
GitTreeEntry dir() { return {"directory", ""}; }
GitTreeEntry blob() { return {"blob", ""}; }
GitTreeEntry opaque() { return {"opaque", ""}; }
GitTreeEntry symlink(std::string target) { return {"symlink", std::move(target)}; }

// "{prefix}{i}", built without operator+ (which trips a false -Wrestrict in GCC 12).
std::string numbered(const char* prefix, int i) {
  std::string out(prefix);
  out.append(std::to_string(i));
  return out;
}

// A chain l0 -> l1 -> ... -> l{n-1} -> end, with end a blob.
Entries chain(int links) {
  Entries e;
  for (int i = 0; i < links; ++i) {
    // The last link points at "end". For example, chain(2) gives l0 -> l1, l1 -> end and a blob at
    // end, so walking l0 follows exactly `links` links.
    std::string next = i + 1 < links ? numbered("l", i + 1) : std::string("end");
    e.push_back({numbered("l", i), symlink(next)});
  }
  e.push_back({"end", blob()});
  return e;
}

struct TreeCase {
  const char* name;
  Entries tree;
  std::string path;
  PhysicalFact expected;
};

// gtest calls this overload to print a row in failure messages instead of dumping its bytes.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name << " \"" << c.path << '"'; }

class ResolveTreePath : public ::testing::TestWithParam<TreeCase> {};

TEST_P(ResolveTreePath, Table) {
  const TreeCase& c = GetParam();
  GitTree tree(c.tree);
  PhysicalFact got = resolve_tree_path(tree, c.path);
  // physical_fact_tag turns the kind into text, so a failure shows what came back and not only
  // that it differed.
  EXPECT_EQ(got, c.expected) << c.path << " gave " << physical_fact_tag(got.kind) << " "
                             << got.path;
}

using F = PhysicalFact;

// Chain39 resolves but Chain40 turns opaque, so 39 followed links is the most a walk accepts. A
// link that climbs above the root, is absolute or is empty gives opaque, while a link naming an
// absent path gives missing. "a//b" is found only when "a/" and "a//b" are keys themselves. The
// generator names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolveTreePath,
    ::testing::Values(
        TreeCase{"EmptyTree", {}, "a", F::missing()},
        TreeCase{"EmptyTreeEmptyPath", {}, "", F::missing()},
        TreeCase{"File", {{"a", dir()}, {"a/b.md", blob()}}, "a/b.md", F::canonical("a/b.md")},
        TreeCase{"Directory", {{"a", dir()}, {"a/b.md", blob()}}, "a", F::canonical("a")},
        TreeCase{"MissingLeaf", {{"a", dir()}, {"a/b.md", blob()}}, "a/c.md", F::missing()},
        TreeCase{"LeafInMiddle", {{"a", blob()}, {"a/b", blob()}}, "a/b", F::missing()},
        TreeCase{"OpaqueParent", {{"a", opaque()}, {"a/b", blob()}}, "a/b", F::opaque()},
        TreeCase{"OpaqueBeforeMissing", {{"a", opaque()}}, "a/missing", F::opaque()},
        TreeCase{"OpaqueLast", {{"a", opaque()}}, "a", F::opaque()},
        TreeCase{"LinkedDirectory",
                 {{"docs", symlink("notes")}, {"notes", dir()}, {"notes/a.md", blob()}},
                 "docs/a.md",
                 F::canonical("notes/a.md")},
        TreeCase{"LinkUpAndOver",
                 {{"a", dir()}, {"a/link", symlink("../b")}, {"b", dir()}, {"b/x", blob()}},
                 "a/link/x",
                 F::canonical("b/x")},
        TreeCase{"LinkToDirectoryItself",
                 {{"a", dir()}, {"a/link", symlink("../b")}, {"b", dir()}},
                 "a/link",
                 F::canonical("b")},
        TreeCase{"LinkClimbsAboveRoot",
                 {{"a", dir()}, {"a/link", symlink("../../x")}},
                 "a/link",
                 F::opaque()},
        TreeCase{"AbsoluteLink", {{"a", dir()}, {"a/link", symlink("/x")}}, "a/link", F::opaque()},
        TreeCase{"EmptyLink", {{"a", dir()}, {"a/link", symlink("")}}, "a/link", F::opaque()},
        TreeCase{
            "DanglingLink", {{"a", dir()}, {"a/link", symlink("gone")}}, "a/link", F::missing()},
        TreeCase{"SelfLoop", {{"l", symlink("l")}}, "l", F::opaque()},
        TreeCase{"TwoLinkLoop", {{"a", symlink("b")}, {"b", symlink("a")}}, "a/x", F::opaque()},
        TreeCase{"Chain39", chain(39), "l0", F::canonical("end")},
        TreeCase{"Chain40", chain(40), "l0", F::opaque()},
        TreeCase{"KindsAreCaseSensitive",
                 {{"a", {"Directory", ""}}, {"a/b", blob()}},
                 "a/b",
                 F::missing()},
        TreeCase{"DoubledSlashIsLiteral", {{"a", dir()}, {"a/b", blob()}}, "a//b", F::missing()},
        TreeCase{"DoubledSlashKey",
                 {{"a", dir()}, {"a/", dir()}, {"a//b", blob()}},
                 "a//b",
                 F::canonical("a//b")},
        TreeCase{"LeadingSlashLooksUpEmptyPrefix", {{"a", blob()}}, "/a", F::missing()},
        TreeCase{
            "LeadingSlashWithEmptyKey", {{"", dir()}, {"a", blob()}}, "/a", F::canonical("/a")},
        TreeCase{"EmptyPathWithEmptyKey", {{"", dir()}}, "", F::canonical("")},
        TreeCase{
            "KeyWithLeadingSlashIsNeverReached", {{"", dir()}, {"/a", blob()}}, "/a", F::missing()},
        TreeCase{"LinkTargetIgnoredForOtherKinds",
                 {{"a", {"blob", "/elsewhere"}}},
                 "a",
                 F::canonical("a")},
        // The rewritten path is walked from its first part again.
        TreeCase{"RewriteIsWalkedAgain",
                 {{"a", symlink("b/c")}, {"b", blob()}, {"b/c", blob()}},
                 "a",
                 F::missing()},
        TreeCase{"LinkResultIsNormalised",
                 {{"d", dir()}, {"d/l", symlink("./x/../y")}, {"d/y", blob()}},
                 "d/l",
                 F::canonical("d/y")}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// Of the two entries for "a", the later directory replaces the earlier blob. The tree therefore
// holds two paths, and a/b can be walked through a.
TEST(GitTree, LastEntryForAPathWinsAndMovesKeepLookups) {
  GitTree tree(Entries{{"a", blob()}, {"a", dir()}, {"a/b", blob()}});
  EXPECT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree.find("a")->kind, "directory");
  EXPECT_EQ(tree.find("missing"), nullptr);
  // Lookups must keep working after both move construction and move assignment into a
  // default-constructed tree.
  GitTree moved(std::move(tree));
  EXPECT_EQ(resolve_tree_path(moved, "a/b"), PhysicalFact::canonical("a/b"));
  GitTree assigned;
  assigned = std::move(moved);
  EXPECT_EQ(resolve_tree_path(assigned, "a/b"), PhysicalFact::canonical("a/b"));
}

TEST(GitTree, DeepPathResolves) {
  // A deep chain of directories, walked one component at a time.
  Entries e;
  std::string path;
  // Each pass adds the next prefix (d0, then d0/d1, and so on) as a directory entry, so every
  // component of the final path has its own key.
  for (int i = 0; i < 2000; ++i) {
    if (!path.empty()) path += '/';
    path += numbered("d", i);
    e.push_back({path, dir()});
  }
  GitTree tree(std::move(e));
  EXPECT_EQ(resolve_tree_path(tree, path), PhysicalFact::canonical(path));
  // One more component with no key under a directory gives missing, not opaque.
  path.append("/nope");
  EXPECT_EQ(resolve_tree_path(tree, path), PhysicalFact::missing());
}

}  // namespace
