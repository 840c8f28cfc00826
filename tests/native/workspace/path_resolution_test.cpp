/*
 * Checks how resolve_path_target turns a link target into a note, an attachment, an ambiguity or
 * nothing, over an index from build_index_core whose result describe renders as text.
 * WorkspaceSpec names the notes, attachments, directory mode and physical facts, given as a
 * snapshot, as a git tree or not at all; build turns it into index inputs and keeps the attachment
 * list describe needs. The table cases share one snapshot workspace, ObservedFacts makes real
 * files and links in a temporary directory, and GitTreeFacts walks a supplied tree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/check.hpp"
#include "workspace/describe_resolution.hpp"
#include "workspace/index_build.hpp"
#include "workspace/path_resolution.hpp"

using namespace quenbrix::workspace;
using quenbrix::platform::InvariantFailure;
namespace fs = std::filesystem;

namespace {

// Owns the build output and the attachment paths; resolve finds the source note by path and
// returns describe's text, such as "note notes/plan.md".
struct Workspace {
  BuildOutput out;
  std::vector<std::string> attachments;

  const WorkspaceIndex& ix() const { return out.workspace_index; }
  // `from`: path of the source note, or null for none.
  std::string resolve(std::string_view target, const char* from = nullptr,
                      Fragment fragment = std::nullopt) const {
    std::optional<NoteIx> source;
    if (from != nullptr) source = ix().note_by_path.at(from);
    return describe(resolve_path_target(ix(), target, fragment, source), ix(), attachments);
  }
};

// Defaults: root /w, directory owners resolved, and neither snapshot nor git tree, in which case
// the disk under root is consulted.
struct WorkspaceSpec {
  std::string root = "/w";
  std::vector<std::string> notes;
  std::vector<std::string> attachments;
  std::string directory_mode = "resolve";
  std::optional<TextMap<PhysicalFact>> facts;
  std::optional<GitTree> git;
  // Notes whose only heading slug is "goals".
  std::vector<std::string> with_goals;
};

Workspace build(WorkspaceSpec s) {
  IndexBuildInputs in;
  in.root = s.root;
  in.note_exts = {".md"};
  in.directory_mode = s.directory_mode;
  // n is read before note_paths takes the notes, and each per-note list is sized to n so that
  // entry i belongs to note i.
  const std::size_t n = s.notes.size();
  in.note_links.resize(n);
  in.heading_slugs.resize(n);
  in.block_ids.resize(n);
  // Must run before the notes are moved out below, since it reads s.notes; each note named in
  // with_goals gets the single slug "goals".
  for (std::size_t i = 0; i < n; ++i) {
    for (const auto& g : s.with_goals)
      if (g == s.notes[i]) in.heading_slugs[i] = {"goals"};
  }
  in.note_paths = std::move(s.notes);
  // A copy: the same list is moved into the returned Workspace for describe.
  in.attachment_paths = s.attachments;
  in.physical_paths = std::move(s.facts);
  in.git_paths = std::move(s.git);
  in.path_pool = &quenbrix::pool::PATH_POOL;
  BuildResult result = build_index_core(std::move(in));
  // A failed build records a non-fatal failure and returns an empty workspace, so the calling test
  // goes on.
  if (!result) {
    ADD_FAILURE() << "build failed: " << result.error();
    return {};
  }
  return {std::move(result.value()), std::move(s.attachments)};
}

const std::vector<std::string> kNotes = {
    "notes/a.md",
    "notes/plan.md",
    "notes/index.md",
    "Plan B.md",
    "top.md",
    "notes/release1.2.md",
    "docs/index.md",
    "docs/release/index.md",
    "docs/release/plan.md",
    "README.md",
    "Case/Plan.md",
    "case/plan.md",
    "files/spec.md",
};
const std::vector<std::string> kAttachments = {"img/Logo.png", "files/spec"};

// The facts a snapshot recorded for the workspace above. Paths a case
// below names but that are not listed here count as existing.
TextMap<PhysicalFact> snapshot() {
  // Keys are exact paths as a candidate spells them, so differently cased spellings carry their
  // own facts: missing lets the case-insensitive step run, while opaque, canonical and unlisted
  // paths all exist and stop it.
  TextMap<PhysicalFact> f;
  auto missing = PhysicalFact::missing;
  f["notes/release1.2"] = missing();
  f["Notes/Plan.md"] = missing();
  f["NOTES/plan.md"] = PhysicalFact::opaque();
  f["notes/PLAN.md"] = PhysicalFact::canonical("other/file.txt");
  f["CASE/PLAN.md"] = missing();
  f["Top.md"] = missing();
  f["docs/latest"] = PhysicalFact::canonical("docs/release");
  f["docs/latest.md"] = missing();
  f["docs/latest/plan.md"] = PhysicalFact::canonical("docs/release/plan.md");
  // alias is opaque but alias.md links to top.md, so a later candidate still resolves after an
  // opaque one.
  f["alias"] = PhysicalFact::opaque();
  f["alias.md"] = PhysicalFact::canonical("top.md");
  f["IMG/LOGO.PNG"] = missing();
  f["FILES/SPEC"] = missing();
  f["FILES/SPEC.md"] = missing();
  f["DOCS"] = missing();
  f["DOCS.md"] = missing();
  f["docs"] = PhysicalFact::canonical("docs");
  f["docs.md"] = missing();
  return f;
}

// Extra notes go after kNotes; notes/plan.md gets the goals heading the fragment cases rely on.
Workspace supplied_workspace(std::string directory_mode,
                             std::vector<std::string> extra_notes = {}) {
  WorkspaceSpec s;
  s.notes = kNotes;
  s.notes.insert(s.notes.end(), extra_notes.begin(), extra_notes.end());
  s.attachments = kAttachments;
  s.directory_mode = std::move(directory_mode);
  s.facts = snapshot();
  s.with_goals = {"notes/plan.md"};
  return build(std::move(s));
}

struct PathCase {
  const char* name;
  const char* from;  // source note path, or nullptr
  const char* target;
  std::optional<std::string> fragment;
  const char* expected;
};

// One workspace is built for the whole suite and shared by every case; the static pointer is freed
// and cleared after the last case.
class PathTargets : public ::testing::TestWithParam<PathCase> {
 protected:
  static void SetUpTestSuite() { ws_ = new Workspace(supplied_workspace("resolve")); }
  static void TearDownTestSuite() {
    delete ws_;
    ws_ = nullptr;
  }
  static Workspace* ws_;
};
Workspace* PathTargets::ws_ = nullptr;

TEST_P(PathTargets, Resolve) {
  const PathCase& c = GetParam();
  const Fragment f = c.fragment ? Fragment(*c.fragment) : std::nullopt;
  EXPECT_EQ(ws_->resolve(c.target, c.from, f), c.expected);
}

// notes/release1.2 is recorded missing and, already having an extension, gets no .md candidate, so
// release1.2.md is never reached. "/" and ".." from notes/a.md reach the root, whose owner is
// README.md. In CaseCandidatesInOrder both candidates are missing and the attachment wins because
// files/spec comes before files/spec.md; TOP.md is unlisted, so it exists and blocks the case
// step.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathTargets,
    ::testing::Values(
        // Candidates and exact paths.
        PathCase{"DotRelativeGetsExtension", "notes/a.md", "./plan", {}, "note notes/plan.md"},
        PathCase{"PlainRelativeFromSource", "notes/a.md", "plan", {}, "note notes/plan.md"},
        PathCase{"ParentOfSource", "notes/a.md", "../top.md", {}, "note top.md"},
        PathCase{"RootRelative", nullptr, "/notes/plan", {}, "note notes/plan.md"},
        PathCase{
            "RootRelativeIgnoresSource", "docs/index.md", "/notes/plan", {}, "note notes/plan.md"},
        PathCase{"LeadingAndDoubledSlashes", nullptr, "//notes//plan", {}, "note notes/plan.md"},
        PathCase{"ClimbsAboveRoot", "top.md", "../top.md", {}, "unresolved"},
        PathCase{"PercentDecoded", nullptr, "Plan%20B.md", {}, "note Plan B.md"},
        PathCase{"NameWithExtensionGetsNoOther", nullptr, "notes/release1.2", {}, "unresolved"},
        PathCase{"Attachment", nullptr, "img/Logo.png", "Intro", "attachment img/Logo.png"},
        // A fragment travels with the first note hit; the search stops there.
        PathCase{"FragmentFound", "notes/a.md", "./plan.md", "Goals", "note notes/plan.md"},
        PathCase{"FragmentMissingAtExactStep", "notes/a.md", "./plan.md", "nope",
                 "missing-fragment notes/plan.md"},
        // Directory owners: of the target's own path, then of canonical paths.
        PathCase{"DotSlashNamesSourceDirectory", "notes/a.md", "./", {}, "note notes/index.md"},
        PathCase{"BareDirectoryName", nullptr, "docs", {}, "note docs/index.md"},
        PathCase{"RootDirectory", nullptr, "/", {}, "note README.md"},
        PathCase{"ParentIsRootDirectory", "notes/a.md", "..", {}, "note README.md"},
        PathCase{"OwnerThroughFragment", nullptr, "docs", "nope", "missing-fragment docs/index.md"},
        // Facts: links followed, earlier existing candidates do not hide later ones.
        PathCase{"LinkedFile", nullptr, "./docs/latest/plan.md", {}, "note docs/release/plan.md"},
        PathCase{
            "LinkedDirectoryOwner", nullptr, "./docs/latest", {}, "note docs/release/index.md"},
        PathCase{"OpaqueThenCanonical", nullptr, "./alias", {}, "note top.md"},
        // Case-insensitive steps run only when nothing exists.
        PathCase{"CaseWhenMissing", nullptr, "./Notes/Plan.md", {}, "note notes/plan.md"},
        PathCase{"CaseCarriesFragment", nullptr, "./Notes/Plan.md", "x",
                 "missing-fragment notes/plan.md"},
        PathCase{"CaseStoppedByOpaque", nullptr, "./NOTES/plan.md", {}, "unresolved"},
        PathCase{"CaseStoppedByCanonicalNonNote", nullptr, "./notes/PLAN.md", {}, "unresolved"},
        PathCase{"CaseStoppedByUnrecordedPath", nullptr, "./TOP.md", {}, "unresolved"},
        PathCase{"CaseWhenRecordedMissing", nullptr, "./Top.md", {}, "note top.md"},
        PathCase{"CaseAmbiguousInIdOrder",
                 nullptr,
                 "./CASE/PLAN.md",
                 {},
                 "ambiguous note Case/Plan.md, note case/plan.md"},
        PathCase{"CaseAttachment", nullptr, "./IMG/LOGO.PNG", {}, "attachment img/Logo.png"},
        PathCase{"CaseCandidatesInOrder", nullptr, "./FILES/SPEC", {}, "attachment files/spec"},
        PathCase{"CaseDirectoryOwner", nullptr, "./DOCS", {}, "note docs/index.md"}),
    [](const auto& info) { return std::string(info.param.name); });

// With notes.md and docs.md indexed as notes, those candidates win over the directory owners;
// docs.md resolves although the snapshot records it missing.
TEST(PathTargetsMore, NoteBesideDirectoryComesBeforeItsOwner) {
  const Workspace ws = supplied_workspace("resolve", {"notes.md", "docs.md"});
  EXPECT_EQ(ws.resolve("./", "notes/a.md"), "note notes.md");
  EXPECT_EQ(ws.resolve("docs"), "note docs.md");
}

// With directory mode disabled no owner answers, whether the directory is named directly, is the
// root, is reached through a link or is found by case; a linked file still resolves.
TEST(PathTargetsMore, DirectoryModeDisabled) {
  const Workspace ws = supplied_workspace("disabled");
  EXPECT_EQ(ws.resolve("docs"), "unresolved");
  EXPECT_EQ(ws.resolve("/"), "unresolved");
  EXPECT_EQ(ws.resolve("./docs/latest"), "unresolved");
  EXPECT_EQ(ws.resolve("./DOCS"), "unresolved");
  EXPECT_EQ(ws.resolve("./docs/latest/plan.md"), "note docs/release/plan.md");
}

// kNotes.size() is past the thirteen notes, so the source index is out of range and the call
// throws InvariantFailure instead of resolving.
TEST(PathTargetsMore, SourceOutOfRangeIsAnInvariantFailure) {
  const Workspace ws = supplied_workspace("resolve");
  EXPECT_THROW(resolve_path_target(ws.ix(), "./x", std::nullopt, NoteIx{kNotes.size()}),
               InvariantFailure);
}

// Without supplied facts, candidates the build did not record are looked
// at on the disk as it is at resolution time.
class ObservedFacts : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX and creates a unique directory; fs::canonical removes any links on
  // the way to it, so root_ is its real path.
  void SetUp() override {
    char pattern[] = "/tmp/qb-path-resolution-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = fs::canonical(pattern);
    fs::create_directories(root_ / "notes");
    fs::create_directories(root_ / "shelf");
    std::ofstream(root_ / "notes/plan.md") << "x";
    std::ofstream(root_ / "other.txt") << "x";
    // alias.md links to the note, latest to the notes directory, and outside to the root's parent,
    // beyond the workspace.
    fs::create_symlink("notes/plan.md", root_ / "alias.md");
    fs::create_symlink("notes", root_ / "latest");
    fs::create_symlink(root_.parent_path(), root_ / "outside");
  }
  void TearDown() override { fs::remove_all(root_); }

  Workspace workspace() {
    WorkspaceSpec s;
    s.root = root_.string();
    s.notes = {"notes/plan.md", "notes/index.md", "Shelf/index.md"};
    s.attachments = {"Other.txt"};
    return build(std::move(s));
  }

  fs::path root_;
};

TEST_F(ObservedFacts, DiskDecidesAtResolutionTime) {
  const Workspace ws = workspace();
  ASSERT_FALSE(ws.ix().facts_supplied);
  ASSERT_TRUE(ws.ix().physical_facts.empty());  // no links, nothing recorded
  EXPECT_EQ(ws.resolve("./alias.md"), "note notes/plan.md");
  // alias is absent on disk, so the next candidate alias.md is followed to the note.
  EXPECT_EQ(ws.resolve("./alias"), "note notes/plan.md");
  // The notes directory's owner, notes/index.md, answers through the link although it has no file.
  EXPECT_EQ(ws.resolve("./latest"), "note notes/index.md");
  // Linux names are case-sensitive: the differently cased path is missing.
  EXPECT_EQ(ws.resolve("./NOTES/PLAN.md"), "note notes/plan.md");
  // other.txt exists and is no attachment: Other.txt must not stand in.
  EXPECT_EQ(ws.resolve("./other.txt"), "unresolved");
  // OTHER.txt does not exist, so the case-insensitive step runs and finds the attachment.
  EXPECT_EQ(ws.resolve("./OTHER.txt"), "attachment Other.txt");
  // shelf exists without an owner; Shelf/index.md is not its owner.
  EXPECT_EQ(ws.resolve("./shelf"), "unresolved");
  // outside leads beyond the root and gone has no file under either candidate, so neither
  // resolves.
  EXPECT_EQ(ws.resolve("./outside"), "unresolved");
  EXPECT_EQ(ws.resolve("./gone"), "unresolved");

  // A file created after the build is seen by the next resolution.
  std::ofstream(root_ / "NOTES.md") << "x";
  // NOTES.md now exists and is no note, which stops the case step; once it is removed both
  // candidates are missing and the case step reaches the notes directory's owner.
  EXPECT_EQ(ws.resolve("./NOTES"), "unresolved");
  fs::remove(root_ / "NOTES.md");
  EXPECT_EQ(ws.resolve("./NOTES"), "note notes/index.md");
}

TEST(GitTreeFacts, CandidatesWalkTheTree) {
  WorkspaceSpec s;
  s.notes = {"notes/plan.md", "notes/index.md", "top.md"};
  s.git = GitTree({{"notes", {"directory", ""}},
                   {"notes/plan.md", {"blob", ""}},
                   {"notes/index.md", {"blob", ""}},
                   {"notes/extra.txt", {"blob", ""}},
                   {"latest", {"symlink", "notes"}},
                   {"away", {"symlink", "../x"}},
                   {"top.md", {"blob", ""}}});
  const Workspace ws = build(std::move(s));
  ASSERT_TRUE(ws.ix().facts_supplied);
  // The tree's latest link is followed both for a file beneath it and for the directory itself,
  // whose owner is notes/index.md.
  EXPECT_EQ(ws.resolve("./latest/plan.md"), "note notes/plan.md");
  EXPECT_EQ(ws.resolve("./latest"), "note notes/index.md");
  EXPECT_EQ(ws.resolve("./NOTES/PLAN.md"), "note notes/plan.md");  // not in the tree
  // extra.txt is a blob but neither note nor attachment.
  EXPECT_EQ(ws.resolve("./notes/extra.txt"), "unresolved");
  EXPECT_EQ(ws.resolve("./away"), "unresolved");  // opaque: leaves the tree
  // TOP and TOP.md are absent from the tree, so the case-insensitive step finds top.md through the
  // .md candidate.
  EXPECT_EQ(ws.resolve("./TOP"), "note top.md");
}

// Each candidate is lower-cased whole, after its extension is added: the
// key of ΟΔΟΣ.md ends in a medial sigma, the key of a bare ΟΔΟΣ in a final one.
TEST(GitTreeFacts, CaseInsensitiveCandidatesLowerCasedWhole) {
  WorkspaceSpec s;
  s.notes = {"Greek/ΟΔΟΣ.md"};
  s.git =
      GitTree(std::vector<std::pair<std::string, GitTreeEntry>>{});  // every candidate is missing
  const Workspace ws = build(std::move(s));
  // The second candidate, GREEK/ΟΔΟΣ.md, lower-cases to the note's own key; the bare first
  // candidate matches nothing.
  EXPECT_EQ(ws.resolve("./GREEK/ΟΔΟΣ"), "note Greek/ΟΔΟΣ.md");
  EXPECT_EQ(ws.resolve("./greek/οδοσ.md"), "note Greek/ΟΔΟΣ.md");
  // οδος.md ends the name in a final sigma, so it differs from the note's key.
  EXPECT_EQ(ws.resolve("./greek/οδος.md"), "unresolved");
}

}  // namespace
