/*
 * Tests two ways the build gathers physical facts. path_link_candidates collects, from each note's
 * links, the workspace-relative paths a link could name, and its table shows which link kinds and
 * spellings yield paths. BuildObservesDisk creates a real scratch workspace so that
 * build_index_core, given a path pool and no snapshot, looks each candidate up on disk. It also
 * calls collect_physical_facts directly with the shared pool on a larger set of paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "pool/pool.hpp"
#include "workspace/index_build.hpp"
#include "workspace/physical_facts_collect.hpp"

using namespace quenbrix::workspace;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> sorted(const TextSet& set) {
  std::vector<std::string> out(set.begin(), set.end());
  std::sort(out.begin(), out.end());
  return out;
}

// Only parent_dir matters to path_link_candidates here, since relative targets are joined to it.
IndexedNote note_in(std::string parent_dir) {
  IndexedNote note;
  note.parent_dir = std::move(parent_dir);
  return note;
}

// Builds a link whose third field is left empty, as every case here needs.
LinkInput link(std::string kind, std::string target) {
  return {std::move(kind), std::move(target), std::nullopt};
}

struct CandidateCase {
  std::string name;
  std::string note_dir;
  LinkInput link;
  bool absolute_links;
  std::vector<std::string> paths;
};

class PathLinkCandidates : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(PathLinkCandidates, RecordedPaths) {
  const CandidateCase& c = GetParam();
  const std::vector<std::string> exts = {".md"};
  const std::vector<IndexedNote> notes = {note_in(c.note_dir)};
  const std::vector<std::vector<LinkInput>> links = {{c.link}};
  EXPECT_EQ(sorted(path_link_candidates(exts, notes, links, c.absolute_links)), c.paths);
}

// md targets join the note's directory, or the root after a leading slash, and are normalised and
// percent-decoded. Targets that leave the root, and empty targets, give nothing. A target without
// the extension also yields the path with it added. Wiki paths count only with absolute_links
// unless they start with ./ or ../, and a bare .. gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Links, PathLinkCandidates,
    ::testing::Values(
        CandidateCase{"MdRelativeToNote",
                      "notes",
                      link("md", "plan"),
                      false,
                      {"notes/plan", "notes/plan.md"}},
        CandidateCase{"MdClimbingAboveRootDropped", "", link("md", "../x.md"), false, {}},
        CandidateCase{
            "MdNormalised", "notes/sub", link("md", "../a/./b.md"), false, {"notes/a/b.md"}},
        CandidateCase{"MdFromRoot", "notes", link("md", "/top.md"), false, {"top.md"}},
        CandidateCase{"MdEmptyTarget", "notes", link("md", ""), false, {}},
        CandidateCase{"WikiPlainName", "notes", link("wiki", "plan"), true, {}},
        CandidateCase{"WikiPathWithoutAbsolute", "notes", link("wiki", "a/b"), false, {}},
        CandidateCase{
            "WikiPathWithAbsolute", "notes", link("wiki", "a/b"), true, {"a/b", "a/b.md"}},
        CandidateCase{
            "EmbedDotRelative", "notes", link("embed", "./a"), false, {"notes/a", "notes/a.md"}},
        CandidateCase{"EmbedDotRelativeWithAbsolute",
                      "notes",
                      link("embed", "./a"),
                      true,
                      {"notes/a", "notes/a.md"}},
        CandidateCase{"WikiDotDot", "notes", link("wiki", ".."), true, {}},
        CandidateCase{"WikiParentOfNote", "notes", link("wiki", "../x"), false, {"x", "x.md"}},
        CandidateCase{"PercentEscapes", "", link("md", "a%2Fb%20c"), false, {"a/b c", "a/b c.md"}}),
    [](const auto& info) { return info.param.name; });

TEST(PathLinkCandidatesSet, SpellingsOfOnePathGiveOneKey) {
  const std::vector<std::string> exts = {".md"};
  const std::vector<IndexedNote> notes = {note_in(""), note_in("notes")};
  const std::vector<std::vector<LinkInput>> links = {
      {link("md", "top.md"), link("md", "./top.md")},
      {link("md", "../top.md"), link("wiki", "/top.md")}};
  // Four spellings from two notes all reach top.md, and the set keeps one key for it.
  EXPECT_EQ(sorted(path_link_candidates(exts, notes, links, false)),
            (std::vector<std::string>{"top.md"}));
}

// A scratch workspace: top.md, notes/plan.md, and a link inside it.
class BuildObservesDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so pattern names the new directory afterwards.
    char pattern[] = "/tmp/qb-index-facts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // canonical gives root_ as an absolute path with symlinks resolved. It is also the value
    // ix.root is compared with.
    root_ = fs::canonical(pattern);
    fs::create_directories(root_ / "notes");
    std::ofstream(root_ / "top.md") << "x";
    std::ofstream(root_ / "notes/plan.md") << "x";
    // A relative link from notes/alias.md to top.md, used to check that facts follow a symlink to
    // its canonical target.
    fs::create_symlink("../top.md", root_ / "notes/alias.md");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Leaves physical_paths unset and supplies a path pool, so the build has to observe the disk.
  IndexBuildInputs inputs(std::vector<std::string> note_paths,
                          std::vector<std::vector<LinkInput>> links) {
    IndexBuildInputs in;
    in.root = root_.string();
    in.note_exts = {".md"};
    in.directory_mode = "resolve";
    in.heading_slugs.resize(note_paths.size());
    in.block_ids.resize(note_paths.size());
    in.note_paths = std::move(note_paths);
    in.note_links = std::move(links);
    in.path_pool = &quenbrix::pool::PATH_POOL;
    return in;
  }

  fs::path root_;
};

TEST_F(BuildObservesDisk, FactsOfEveryCandidate) {
  BuildResult result = build_index_core(
      inputs({"notes/a.md", "b.md"}, {{link("md", "../top.md"), link("md", "plan"),
                                       link("md", "alias.md"), link("wiki", "notes/plan")},
                                      {link("md", "../outside.md"), link("embed", "./gone")}}));
  // Six paths are collected. top.md comes from ../top.md, notes/plan and notes/plan.md come from
  // plan, notes/alias.md comes from alias.md, and gone and gone.md come from ./gone. The wiki path
  // is dropped without absolute_links, and ../outside.md from a root note leaves the root.
  ASSERT_TRUE(result) << result.error();
  const WorkspaceIndex& ix = result.value().workspace_index;
  EXPECT_FALSE(ix.facts_supplied);
  EXPECT_EQ(ix.root, root_.string());
  ASSERT_EQ(ix.physical_facts.size(), 6u);
  EXPECT_EQ(ix.physical_facts.at("top.md"), PhysicalFact::canonical("top.md"));
  EXPECT_EQ(ix.physical_facts.at("notes/plan"), PhysicalFact::missing());
  EXPECT_EQ(ix.physical_facts.at("notes/plan.md"), PhysicalFact::canonical("notes/plan.md"));
  EXPECT_EQ(ix.physical_facts.at("notes/alias.md"), PhysicalFact::canonical("top.md"));
  EXPECT_EQ(ix.physical_facts.at("gone"), PhysicalFact::missing());
  EXPECT_EQ(ix.physical_facts.at("gone.md"), PhysicalFact::missing());
}

TEST_F(BuildObservesDisk, NoPathLinksStillBuildsThePathPool) {
  BuildResult result = build_index_core(inputs({}, {}));
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result.value().workspace_index.physical_facts.empty());
  // The pool is built even when there are no candidates to look up.
  EXPECT_NE(quenbrix::pool::PATH_POOL.current.load(), nullptr);
}

// Enough distinct paths that the job is split over several ranges; every
// slot must come back filled with its own path's fact.
TEST_F(BuildObservesDisk, ManyPathsAcrossRanges) {
  TextSet candidates;
  // 500 missing names plus three more give 503 keys. The empty path stands for the root itself and
  // comes back canonical.
  for (int i = 0; i < 500; ++i) candidates.insert("missing-" + std::to_string(i));
  candidates.insert("top.md");
  candidates.insert("notes");
  candidates.insert("");
  auto built = quenbrix::pool::get_or_build_pool(quenbrix::pool::PATH_POOL);
  // Getting the pool can fail, and its error is printed if it does.
  ASSERT_TRUE(built) << built.error();
  PhysicalFacts facts =
      collect_physical_facts(*(*built)->pool, root_.string(), std::move(candidates));
  ASSERT_EQ(facts.size(), 503u);
  for (int i = 0; i < 500; ++i)
    EXPECT_EQ(facts.at("missing-" + std::to_string(i)), PhysicalFact::missing());
  EXPECT_EQ(facts.at("top.md"), PhysicalFact::canonical("top.md"));
  EXPECT_EQ(facts.at("notes"), PhysicalFact::canonical("notes"));
  EXPECT_EQ(facts.at(""), PhysicalFact::canonical(""));
}

}  // namespace
