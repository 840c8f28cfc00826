/*
 * Drives build_index_core and its helpers find_directory_owners, owner_directory_ids and
 * attachment_kind through small workspaces given as path lists. The inputs helper sizes every
 * per-note list to the number of paths and engages an empty fact snapshot, so each test changes
 * only the field it is about. Notes are numbered by id in byte order, rows keep their input
 * position, and the index maps are read back through group and single. BuildFailures fixes the
 * order in which the build's checks run by breaking two inputs at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workspace/index_build.hpp"

using namespace quenbrix::workspace;

namespace {

using Ids = std::vector<std::uint64_t>;

// Inputs for `note_paths` with no links, slugs or blocks, the extension .md,
// directory mode "resolve" and an empty supplied snapshot, so the build
// never looks at the disk.
IndexBuildInputs inputs(std::vector<std::string> note_paths,
                        std::vector<std::string> attachment_paths = {}) {
  IndexBuildInputs in;
  in.root = "/w";
  // n is read before note_paths is moved into in, and the three per-note lists below are sized to
  // it.
  const std::size_t n = note_paths.size();
  in.note_paths = std::move(note_paths);
  in.attachment_paths = std::move(attachment_paths);
  in.note_exts = {".md"};
  in.directory_mode = "resolve";
  in.note_links.resize(n);
  in.heading_slugs.resize(n);
  in.block_ids.resize(n);
  // Engaging physical_paths with no entries is what makes the index report facts_supplied, as
  // WorkedWorkspace checks.
  in.physical_paths.emplace();
  return in;
}

BuildOutput build(IndexBuildInputs in) {
  BuildResult result = build_index_core(std::move(in));
  // ADD_FAILURE records a nonfatal failure because fatal gtest assertions can only be used in
  // functions returning void.
  if (!result) ADD_FAILURE() << "build failed: " << result.error();
  return std::move(result.value());
}

// Copies a group into a vector so tests can compare it whole. An absent key gives an empty list,
// the same as an empty group.
Ids group(const GroupMap& map, std::string_view key) {
  auto found = map.find(key);
  if (found == map.end()) return {};
  return {found->second.begin(), found->second.end()};
}

// An absent key gives nullopt, so comparing the result with a number fails for a missing key.
std::optional<std::uint64_t> single(const IndexMap& map, std::string_view key) {
  auto found = map.find(key);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

// The members of a set in byte order (sets of two seeds do not compare).
std::vector<std::string> sorted(const TextSet& set) {
  std::vector<std::string> out(set.begin(), set.end());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(IndexBuild, WorkedWorkspace) {
  BuildOutput out = build(inputs({"docs/index.md", "docs/Plan.md", "Plan.md", "README.md"}));
  const WorkspaceIndex& ix = out.workspace_index;

  // Rows come in NoteIx order, with ids sorted by byte so uppercase comes first: Plan (input 2),
  // README (3), docs/Plan (1), index (0). docs/Plan.md needs its directory in its id because
  // Plan.md already has Plan, while docs/index.md keeps the short id index. The last field is true
  // only for the two directory owners.
  EXPECT_EQ(out.note_rows, (std::vector<NoteRow>{{2, "Plan", "Plan", false},
                                                 {3, "README", "README", true},
                                                 {1, "docs/Plan", "docs/Plan", false},
                                                 {0, "index", "index", true}}));
  ASSERT_EQ(ix.notes.size(), 4u);
  EXPECT_EQ(ix.notes[3].path, "docs/index.md");
  EXPECT_EQ(ix.notes[3].parent_dir, "docs");
  EXPECT_EQ(ix.notes[0].parent_dir, "");

  // Suffix keys are each trailing run of path components without the extension. Plan groups notes
  // 0 and 2, while docs/Plan and docs/index each name one note, for five keys in all.
  EXPECT_EQ(group(ix.notes_by_suffix, "Plan"), (Ids{0, 2}));
  EXPECT_EQ(group(ix.notes_by_suffix, "docs/Plan"), (Ids{2}));
  EXPECT_EQ(group(ix.notes_by_suffix, "README"), (Ids{1}));
  EXPECT_EQ(group(ix.notes_by_suffix, "docs/index"), (Ids{3}));
  EXPECT_EQ(group(ix.notes_by_suffix, "index"), (Ids{3}));
  EXPECT_EQ(ix.notes_by_suffix.size(), 5u);
  // The lower-cased maps group the same notes under lower-cased keys, and the path map keeps the
  // .md.
  EXPECT_EQ(group(ix.notes_by_suffix_lower, "plan"), (Ids{0, 2}));
  EXPECT_EQ(group(ix.notes_by_id_lower, "readme"), (Ids{1}));
  EXPECT_EQ(single(ix.note_by_id, "docs/Plan"), 2u);
  EXPECT_EQ(single(ix.note_by_path, "docs/Plan.md"), 2u);
  EXPECT_EQ(group(ix.notes_by_path_lower, "docs/plan.md"), (Ids{2}));

  // The root owner is keyed "" and adds no suffix key.
  EXPECT_EQ(single(ix.owner_by_dir, ""), 1u);
  // docs is owned by note 3, docs/index.md, and is the only key among the directory suffixes.
  EXPECT_EQ(single(ix.owner_by_dir, "docs"), 3u);
  EXPECT_EQ(group(ix.owners_by_dir_lower, ""), (Ids{1}));
  EXPECT_EQ(group(ix.owners_by_dir_suffix, "docs"), (Ids{3}));
  EXPECT_EQ(ix.owners_by_dir_suffix.size(), 1u);
  EXPECT_EQ(ix.owners_by_dir_suffix_lower.size(), 1u);

  // No links: one empty outgoing list and one empty backlink list per note.
  ASSERT_EQ(ix.outgoing.size(), 4u);
  for (const auto& links : ix.outgoing) EXPECT_TRUE(links.empty());
  EXPECT_EQ(ix.backlinks.size(), 4u);
  EXPECT_TRUE(ix.placeholders.empty());
  EXPECT_EQ(ix.unique_placeholder_count, 0u);
  // Settings pass through unchanged: directory_mode resolve sets resolve_directories, and the
  // engaged empty snapshot sets facts_supplied.
  EXPECT_EQ(ix.root, "/w");
  EXPECT_EQ(ix.note_exts, (std::vector<std::string>{".md"}));
  EXPECT_TRUE(ix.resolve_directories);
  EXPECT_TRUE(ix.facts_supplied);
}

TEST(IndexBuild, EmptyWorkspace) {
  BuildOutput out = build(inputs({}));
  const WorkspaceIndex& ix = out.workspace_index;
  EXPECT_TRUE(out.note_rows.empty());
  EXPECT_TRUE(out.attachment_rows.empty());
  EXPECT_TRUE(ix.notes.empty() && ix.outgoing.empty() && ix.backlinks.empty() &&
              ix.placeholders.empty());
  // These two loops visit every group map and every single-value map of the index by pointer, and
  // each one must be empty.
  for (const GroupMap* map :
       {&ix.notes_by_id_lower, &ix.notes_by_path_lower, &ix.notes_by_suffix,
        &ix.notes_by_suffix_lower, &ix.owners_by_dir_suffix, &ix.owners_by_dir_suffix_lower,
        &ix.owners_by_dir_lower, &ix.attachments_by_path_lower, &ix.attachments_by_suffix,
        &ix.attachments_by_suffix_lower})
    EXPECT_TRUE(map->empty());
  for (const IndexMap* map :
       {&ix.note_by_id, &ix.note_by_path, &ix.owner_by_dir, &ix.attachment_by_path})
    EXPECT_TRUE(map->empty());
  EXPECT_TRUE(ix.physical_facts.empty());
  EXPECT_EQ(ix.unique_placeholder_count, 0u);
}

TEST(IndexBuild, NotesAreNumberedByIdNotInputOrder) {
  BuildOutput out = build(inputs({"b.md", "a.md"}));
  // b.md is input 0, but a sorts before b, so a.md becomes note 0 and its row records input 1.
  EXPECT_EQ(out.note_rows, (std::vector<NoteRow>{{1, "a", "a", false}, {0, "b", "b", false}}));
}

TEST(IndexBuild, NoteKeysStripTheExtensionOnlyForSuffixes) {
  BuildOutput out = build(inputs({"Notes/Plan.md"}));
  const WorkspaceIndex& ix = out.workspace_index;
  // The path map keeps .md, while the id and the suffix keys drop it, giving two suffix keys for
  // one note.
  EXPECT_EQ(single(ix.note_by_path, "Notes/Plan.md"), 0u);
  EXPECT_EQ(single(ix.note_by_id, "Plan"), 0u);
  EXPECT_EQ(ix.notes_by_suffix.size(), 2u);
  EXPECT_EQ(group(ix.notes_by_suffix, "Notes/Plan"), (Ids{0}));
  EXPECT_EQ(group(ix.notes_by_suffix, "Plan"), (Ids{0}));
  EXPECT_EQ(group(ix.notes_by_suffix_lower, "notes/plan"), (Ids{0}));
  EXPECT_EQ(group(ix.notes_by_suffix_lower, "plan"), (Ids{0}));
}

TEST(IndexBuild, AbsoluteLinksUseWholePathsAsIds) {
  IndexBuildInputs in = inputs({"projects/alpha/plan.md", "projects/alpha/index.md"});
  // With absolute_links, each id is the whole path without its extension, even where a shorter id
  // would be unique.
  in.absolute_links = true;
  BuildOutput out = build(std::move(in));
  EXPECT_EQ(out.note_rows,
            (std::vector<NoteRow>{{1, "projects/alpha/index", "projects/alpha/index", true},
                                  {0, "projects/alpha/plan", "projects/alpha/plan", false}}));
  EXPECT_TRUE(out.workspace_index.absolute_links);
}

TEST(IndexBuild, HeadingKeysLowerCasedBlockIdsExact) {
  IndexBuildInputs in = inputs({"n.md"});
  // Heading slugs collapse once lower-cased, non-ASCII ones included, while block ids that differ
  // only in case stay separate.
  in.heading_slugs[0] = {"Intro", "intro", "ΟΔΟΣ"};
  in.block_ids[0] = {"Abc", "abc"};
  BuildOutput out = build(std::move(in));
  const IndexedNote& note = out.workspace_index.notes[0];
  EXPECT_EQ(sorted(note.heading_keys),
            (std::vector<std::string>{"intro", "\u03bf\u03b4\u03bf\u03c2"}));
  EXPECT_EQ(sorted(note.block_ids), (std::vector<std::string>{"Abc", "abc"}));
}

// Owners of one directory name in two places: the groups under the shared
// keys list them by NoteIx, whatever order the owner table is walked in.
TEST(IndexBuild, OwnerGroupsInNoteOrder) {
  // projects/Alpha and archive/alpha differ only in case. Each exact suffix key therefore names
  // one owner, while the lower-cased key alpha holds both.
  BuildOutput out = build(inputs({"projects/Alpha/index.md", "archive/alpha/index.md"}));
  const WorkspaceIndex& ix = out.workspace_index;
  // archive/alpha/index sorts first.
  EXPECT_EQ(group(ix.owners_by_dir_suffix_lower, "alpha"), (Ids{0, 1}));
  EXPECT_EQ(group(ix.owners_by_dir_suffix, "alpha"), (Ids{0}));
  EXPECT_EQ(group(ix.owners_by_dir_suffix, "Alpha"), (Ids{1}));
  EXPECT_EQ(group(ix.owners_by_dir_suffix, "projects/Alpha"), (Ids{1}));
  EXPECT_EQ(single(ix.owner_by_dir, "projects/Alpha"), 1u);
  EXPECT_EQ(group(ix.owners_by_dir_lower, "projects/alpha"), (Ids{1}));
}

TEST(IndexBuild, OwnerGroupsOfTwinDirectoriesSorted) {
  // Directories equal when lower-cased share one lower-cased group; run
  // several builds so differently seeded owner tables are walked.
  for (int round = 0; round < 8; ++round) {
    BuildOutput out = build(inputs({"docs/index.md", "DOCS/index.md", "Docs/readme.md"}));
    const WorkspaceIndex& ix = out.workspace_index;
    // Ids in byte order: DOCS/index, docs/index, readme.
    EXPECT_EQ(group(ix.owners_by_dir_lower, "docs"), (Ids{0, 1, 2}));
    // All three directories lower-case to docs, which is also their only suffix, so both
    // lower-cased groups hold every note.
    EXPECT_EQ(group(ix.owners_by_dir_suffix_lower, "docs"), (Ids{0, 1, 2}));
  }
}

TEST(IndexBuild, IndexOwnsOverReadmeInEitherOrder) {
  // Both input orders make docs/index.md the owner. row.input maps each row back to paths, so
  // is_index is true only for the index note.
  for (const auto& paths : {std::vector<std::string>{"docs/README.md", "docs/index.md"},
                            std::vector<std::string>{"docs/index.md", "docs/README.md"}}) {
    BuildOutput out = build(inputs(paths));
    const WorkspaceIndex& ix = out.workspace_index;
    const std::uint64_t owner = *single(ix.owner_by_dir, "docs");
    EXPECT_EQ(ix.notes[owner].path, "docs/index.md");
    for (const NoteRow& row : out.note_rows)
      EXPECT_EQ(row.is_index, paths[row.input] == "docs/index.md");
  }
}

// R = a readme stem, I = an index stem, in any ASCII case.
struct OwnerCase {
  std::vector<std::string> paths;
  std::optional<std::string> owner;  // the owner of "d", or none
  std::string error;                 // or this failure
};

class DirectoryOwners : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(DirectoryOwners, Choice) {
  const OwnerCase& c = GetParam();
  // found maps each owned directory to an index into c.paths. An empty expected error means the
  // call must succeed.
  auto found = find_directory_owners(c.paths);
  if (!c.error.empty()) {
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), c.error);
    return;
  }
  ASSERT_TRUE(found.ok()) << found.error();
  const auto& owners = found.value();
  auto it = owners.find("d");
  if (!c.owner) {
    EXPECT_EQ(it, owners.end());
  } else {
    ASSERT_NE(it, owners.end());
    EXPECT_EQ(c.paths[it->second], *c.owner);
  }
}

// Index stems win over readme stems whatever their case or position. Two readmes that differ only
// in case fail only when both come before an index: rows six and seven differ just in order. Two
// index files fail even with different extensions, and the error names both paths in input order.
// The stem must be the whole file name without its extension, and a note owns only its own
// directory.
INSTANTIATE_TEST_SUITE_P(
    Rules, DirectoryOwners,
    ::testing::Values(OwnerCase{{"d/README.md"}, "d/README.md", ""},
                      OwnerCase{{"d/README.md", "d/Index.md"}, "d/Index.md", ""},
                      OwnerCase{{"d/index.md", "d/readme.md"}, "d/index.md", ""},
                      OwnerCase{{"d/readme.md", "d/README.md"},
                                std::nullopt,
                                "duplicate directory owner for d: d/readme.md and d/README.md"},
                      OwnerCase{{"d/index.md", "d/INDEX.markdown"},
                                std::nullopt,
                                "duplicate directory owner for d: d/index.md and d/INDEX.markdown"},
                      OwnerCase{{"d/README.md", "d/index.md", "d/readme.md"}, "d/index.md", ""},
                      OwnerCase{{"d/README.md", "d/Readme.md", "d/index.md"},
                                std::nullopt,
                                "duplicate directory owner for d: d/README.md and d/Readme.md"},
                      OwnerCase{{"d/index.md", "d/README.md", "d/readme.md"}, "d/index.md", ""},
                      OwnerCase{{"d/.index.md", "d/index.txt.md", "d/notes.md"}, std::nullopt, ""},
                      OwnerCase{{"d/index"}, "d/index", ""},
                      OwnerCase{{"d/sub/index.md"}, std::nullopt, ""}));

// Each position gets its owner's directory id: "" for the root owner and nullopt for a note that
// owns nothing. alpha is shared by two directories, so both keep the whole directory in either
// mode. A lone x/y/docs gets the short id docs unless the third argument is true.
TEST(DirectoryIds, ShortestUniqueOrWholeDirectory) {
  const std::vector<std::string> paths = {"projects/alpha/index.md", "archive/alpha/index.md",
                                          "docs/index.md", "README.md", "plain.md"};
  const auto owners = find_directory_owners(paths).value();
  using Dirs = std::vector<std::optional<std::string>>;
  EXPECT_EQ(owner_directory_ids(owners, paths, false),
            (Dirs{"projects/alpha", "archive/alpha", "docs", "", std::nullopt}));
  EXPECT_EQ(owner_directory_ids(owners, paths, true),
            (Dirs{"projects/alpha", "archive/alpha", "docs", "", std::nullopt}));
  const std::vector<std::string> lone = {"x/y/docs/index.md"};
  const auto lone_owner = find_directory_owners(lone).value();
  EXPECT_EQ(owner_directory_ids(lone_owner, lone, false), (Dirs{"docs"}));
  EXPECT_EQ(owner_directory_ids(lone_owner, lone, true), (Dirs{"x/y/docs"}));
}

TEST(Attachments, KindByLastExtension) {
  // The kind comes from the text after the last dot of the final component, compared without case,
  // so a file named just .png still counts as an image.
  for (std::string_view path : {"Photo.JPG", "img/.png", "x.webp", "a/b.jpeg", "c.GiF", "d.svg"})
    EXPECT_EQ(attachment_kind_text(attachment_kind(path)), "image") << path;
  for (std::string_view path :
       {"archive.tar.gz", "img/png", "a.b/c", "x.jpe", "x.png/", "", "x.png.txt"})
    EXPECT_EQ(attachment_kind_text(attachment_kind(path)), "file") << path;
}

TEST(Attachments, GroupsInPathOrderWhateverTheInputOrder) {
  {
    BuildOutput out = build(inputs({}, {"a/x.png", "b/x.png"}));
    EXPECT_EQ(group(out.workspace_index.attachments_by_suffix, "x.png"), (Ids{0, 1}));
  }
  {
    // Attachment ids are input positions, and each group lists them in path byte order. Swapping
    // the inputs therefore turns the group into {1, 0}, while the rows stay in input order.
    BuildOutput out = build(inputs({}, {"b/x.png", "a/x.png"}));
    EXPECT_EQ(group(out.workspace_index.attachments_by_suffix, "x.png"), (Ids{1, 0}));
    EXPECT_EQ(group(out.workspace_index.attachments_by_suffix_lower, "x.png"), (Ids{1, 0}));
    EXPECT_EQ(out.attachment_rows,
              (std::vector<AttachmentRow>{{0, AttachmentKind::Image}, {1, AttachmentKind::Image}}));
  }
  {
    // In byte order, IMG/Logo.png (input 1) comes before img/Logo.png (2), which comes before
    // img/logo.png (0).
    BuildOutput out = build(inputs({}, {"img/logo.png", "IMG/Logo.png", "img/Logo.png"}));
    EXPECT_EQ(group(out.workspace_index.attachments_by_path_lower, "img/logo.png"), (Ids{1, 2, 0}));
  }
}

TEST(Attachments, KeysKeepTheExtension) {
  // Attachment keys keep the extension and its case. The exact suffix map holds three keys: two
  // for the nested file and one for notes.txt.
  BuildOutput out = build(inputs({}, {"img/Logo.PNG", "notes.txt"}));
  const WorkspaceIndex& ix = out.workspace_index;
  EXPECT_EQ(single(ix.attachment_by_path, "img/Logo.PNG"), 0u);
  EXPECT_EQ(group(ix.attachments_by_suffix, "img/Logo.PNG"), (Ids{0}));
  EXPECT_EQ(group(ix.attachments_by_suffix, "Logo.PNG"), (Ids{0}));
  EXPECT_EQ(group(ix.attachments_by_suffix_lower, "img/logo.png"), (Ids{0}));
  EXPECT_EQ(group(ix.attachments_by_suffix_lower, "logo.png"), (Ids{0}));
  EXPECT_EQ(group(ix.attachments_by_path_lower, "img/logo.png"), (Ids{0}));
  EXPECT_EQ(ix.attachments_by_suffix.size(), 3u);
  EXPECT_EQ(out.attachment_rows,
            (std::vector<AttachmentRow>{{0, AttachmentKind::Image}, {1, AttachmentKind::File}}));
}

TEST(IndexBuild, SuppliedFactsAndGitTree) {
  {
    // A supplied snapshot is used as given, so a root that does not exist is never read, and x.md
    // maps to y.md exactly as supplied. Without git_paths no tree is kept.
    IndexBuildInputs in = inputs({"n.md"});
    in.root = "/no/such/root";
    in.note_links[0] = {{"md", "x.md", std::nullopt}};
    in.physical_paths->emplace("x.md", PhysicalFact::canonical("y.md"));
    BuildOutput out = build(std::move(in));
    const WorkspaceIndex& ix = out.workspace_index;
    ASSERT_EQ(ix.physical_facts.size(), 1u);
    EXPECT_EQ(ix.physical_facts.at("x.md"), PhysicalFact::canonical("y.md"));
    EXPECT_TRUE(ix.facts_supplied);
    EXPECT_FALSE(ix.git_tree.has_value());
  }
  {
    // With git_paths and no snapshot, facts_supplied is still true, no facts are stored and the
    // tree is kept for lookups.
    IndexBuildInputs in = inputs({"n.md"});
    in.physical_paths.reset();
    in.note_links[0] = {{"md", "x.md", std::nullopt}};
    in.git_paths.emplace(std::vector<std::pair<std::string, GitTreeEntry>>{{"x.md", {"blob", ""}}});
    BuildOutput out = build(std::move(in));
    const WorkspaceIndex& ix = out.workspace_index;
    EXPECT_TRUE(ix.physical_facts.empty());
    EXPECT_TRUE(ix.facts_supplied);
    ASSERT_TRUE(ix.git_tree.has_value());
    EXPECT_NE(ix.git_tree->find("x.md"), nullptr);
  }
  {
    // A snapshot and a tree together: the snapshot gives the facts and
    // the tree is kept for paths the snapshot lacks.
    IndexBuildInputs in = inputs({"n.md"});
    in.physical_paths->emplace("x.md", PhysicalFact::opaque());
    in.git_paths.emplace(std::vector<std::pair<std::string, GitTreeEntry>>{{"y.md", {"blob", ""}}});
    BuildOutput out = build(std::move(in));
    const WorkspaceIndex& ix = out.workspace_index;
    ASSERT_EQ(ix.physical_facts.size(), 1u);
    EXPECT_EQ(ix.physical_facts.at("x.md"), PhysicalFact::opaque());
    ASSERT_TRUE(ix.git_tree.has_value());
    EXPECT_NE(ix.git_tree->find("y.md"), nullptr);
    EXPECT_TRUE(ix.facts_supplied);
  }
}

// change breaks the shared four-note inputs, and message is the exact error text expected.
struct FailureCase {
  std::string name;
  std::function<void(IndexBuildInputs&)> change;
  std::string message;
};

class BuildFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BuildFailures, Message) {
  // The base has four notes, which is where "expected 4" in the length messages comes from.
  IndexBuildInputs in = inputs({"a.md", "b.md", "c.md", "d.md"});
  GetParam().change(in);
  BuildResult result = build_index_core(std::move(in));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), GetParam().message);
}

// Replaces the notes and resizes the three per-note lists to match, so only the check under test
// can fail.
void set_notes(IndexBuildInputs& in, std::vector<std::string> paths) {
  in.note_links.assign(paths.size(), {});
  in.heading_slugs.assign(paths.size(), {});
  in.block_ids.assign(paths.size(), {});
  in.note_paths = std::move(paths);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BuildFailures,
    ::testing::Values(
        FailureCase{"NoExtensionsBeforeBadMode",
                    [](IndexBuildInputs& in) {
                      in.note_exts.clear();
                      in.directory_mode = "bogus";
                    },
                    "note_exts must contain at least one extension"},
        FailureCase{"ModeIsCaseSensitive",
                    [](IndexBuildInputs& in) { in.directory_mode = "Resolve"; },
                    "directory_mode must be 'resolve' or 'disabled', got Resolve"},
        FailureCase{"ModeBeforeLengths",
                    [](IndexBuildInputs& in) {
                      in.directory_mode = "";
                      in.note_links.clear();
                    },
                    "directory_mode must be 'resolve' or 'disabled', got "},
        FailureCase{"NoteLinksFirst",
                    [](IndexBuildInputs& in) {
                      in.note_links.resize(1);
                      in.heading_slugs.resize(1);
                    },
                    "note_links has length 1, expected 4 to align with note_paths"},
        FailureCase{"HeadingSlugs", [](IndexBuildInputs& in) { in.heading_slugs.resize(5); },
                    "heading_slugs has length 5, expected 4 to align with note_paths"},
        FailureCase{"HeadingSlugsBeforeBlockIds",
                    [](IndexBuildInputs& in) {
                      in.heading_slugs.resize(3);
                      in.block_ids.resize(2);
                    },
                    "heading_slugs has length 3, expected 4 to align with note_paths"},
        FailureCase{"BlockIds", [](IndexBuildInputs& in) { in.block_ids.clear(); },
                    "block_ids has length 0, expected 4 to align with note_paths"},
        FailureCase{"DuplicateIdAcrossExtensions",
                    [](IndexBuildInputs& in) {
                      set_notes(in, {"a.md", "a.markdown"});
                      in.note_exts = {".md", ".markdown"};
                      in.absolute_links = true;
                    },
                    "duplicate note id a: a (a.md) and a (a.markdown)"},
        FailureCase{"LengthsBeforeDuplicateId",
                    [](IndexBuildInputs& in) {
                      in.note_paths = {"a.md", "a.md", "c.md", "d.md"};
                      in.block_ids.resize(1);
                    },
                    "block_ids has length 1, expected 4 to align with note_paths"},
        FailureCase{"DuplicateIdSameComponents",
                    [](IndexBuildInputs& in) {
                      set_notes(in, {"a/b.md", "/a//b.md"});
                    },
                    "duplicate note id a/b: a/b (a/b.md) and a/b (/a//b.md)"},
        FailureCase{
            "DuplicateIdBeforeDuplicateOwner",
            [](IndexBuildInputs& in) {
              set_notes(in, {"README.md", "x/README.md", "/x/README.md"});
            },
            "duplicate note id x/README: x/README (x/README.md) and x/README (/x/README.md)"},
        FailureCase{"DuplicateOwner",
                    [](IndexBuildInputs& in) {
                      set_notes(in, {"docs/readme.md", "docs/README.md"});
                    },
                    "duplicate directory owner for docs: docs/readme.md and docs/README.md"},
        FailureCase{"DuplicateOwnerBeforeDuplicateAttachment",
                    [](IndexBuildInputs& in) {
                      set_notes(in, {"d/index.md", "d/Index.markdown"});
                      in.note_exts = {".md", ".markdown"};
                      in.attachment_paths = {"x.png", "x.png"};
                    },
                    "duplicate directory owner for d: d/index.md and d/Index.markdown"},
        FailureCase{"DuplicateRootOwner",
                    [](IndexBuildInputs& in) {
                      set_notes(in, {"README.md", "Readme.markdown"});
                      in.note_exts = {".md", ".markdown"};
                    },
                    "duplicate directory owner for : README.md and Readme.markdown"},
        FailureCase{"DuplicateAttachment",
                    [](IndexBuildInputs& in) {
                      in.attachment_paths = {"x.png", "y", "x.png"};
                    },
                    "duplicate attachment path x.png: x.png and x.png"},
        FailureCase{"AttachmentBeforeLinkKind",
                    [](IndexBuildInputs& in) {
                      in.attachment_paths = {"x.png", "x.png"};
                      in.note_links[0] = {{"bogus", "t", std::nullopt}};
                    },
                    "duplicate attachment path x.png: x.png and x.png"},
        FailureCase{"LinkKindNamesInputPosition",
                    [](IndexBuildInputs& in) {
                      // The fourth input note sorts first by id.
                      set_notes(in, {"b.md", "c.md", "d.md", "a.md"});
                      in.note_links[3] = {{"Wiki", "t", std::nullopt}};
                    },
                    "invalid link kind Wiki at note input 3 link 0"},
        FailureCase{"LinkKindPosition",
                    [](IndexBuildInputs& in) {
                      in.note_links[1] = {
                          {"md", "x", std::nullopt}, {"wiki", "y", "f"}, {"", "z", std::nullopt}};
                    },
                    "invalid link kind  at note input 1 link 2"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
