#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "workspace/index_build.hpp"

using namespace quenbrix::workspace;

namespace {

using Refs = std::vector<LinkRef>;

// A note by path with its heading slugs, block ids and links.
struct NoteSpec {
  std::string path;
  std::vector<std::string> headings = {};
  std::vector<std::string> blocks = {};
  std::vector<LinkInput> links = {};
};

struct Options {
  bool prefer = false;
  bool directories = true;  // directory_mode "resolve"
  bool absolute = false;    // absolute_links
};

// Extension .md and an empty supplied snapshot, so nothing is read from the
// disk (a path candidate without a fact counts as existing elsewhere).
IndexBuildInputs inputs(std::vector<NoteSpec> notes, std::vector<std::string> attachments = {},
                        Options options = {}) {
  IndexBuildInputs in;
  in.root = "/w";
  in.note_exts = {".md"};
  in.directory_mode = options.directories ? "resolve" : "disabled";
  in.prefer_directory_ids = options.prefer;
  in.absolute_links = options.absolute;
  in.attachment_paths = std::move(attachments);
  for (NoteSpec& n : notes) {
    in.note_paths.push_back(std::move(n.path));
    in.heading_slugs.push_back(std::move(n.headings));
    in.block_ids.push_back(std::move(n.blocks));
    in.note_links.push_back(std::move(n.links));
  }
  in.physical_paths.emplace();
  return in;
}

BuildOutput build(IndexBuildInputs in) {
  BuildResult result = build_index_core(std::move(in));
  if (!result) ADD_FAILURE() << "build failed: " << result.error();
  return result ? std::move(result.value()) : BuildOutput{};
}

LinkInput link(std::string kind, std::string target,
               std::optional<std::string> fragment = std::nullopt) {
  return LinkInput{std::move(kind), std::move(target), std::move(fragment)};
}

// "target#fragment -> outcome", the outcome naming notes by id.
std::string describe(const OutgoingLink& out, const WorkspaceIndex& ix) {
  std::string text = out.target;
  if (out.fragment) text += "#" + *out.fragment;
  text += " -> ";
  auto name = [&](TargetKind kind, std::uint64_t index) {
    return kind == TargetKind::Note ? ix.notes.at(index).id : "attachment " + std::to_string(index);
  };
  if (const auto* hit = std::get_if<Resolved>(&out.resolution)) {
    text += "resolved " + name(hit->target.kind, hit->target.index);
  } else if (const auto* miss = std::get_if<MissingFragment>(&out.resolution)) {
    text += "missing-fragment " + name(TargetKind::Note, miss->note);
  } else if (const auto* amb = std::get_if<Ambiguous>(&out.resolution)) {
    text += "ambiguous";
    for (std::uint64_t index : amb->members) text += " " + name(amb->kind, index);
  } else {
    text += "unresolved";
  }
  return text;
}

std::vector<std::string> describe_all(const WorkspaceIndex& ix, NoteIx k) {
  std::vector<std::string> out;
  for (const OutgoingLink& o : ix.outgoing.at(k)) out.push_back(describe(o, ix));
  return out;
}

// Notes are given out of id order, so NoteIx (by id) differs from input
// order: Alpha 0, Zeta 1, a/x 2, b/x 3, index 4.
IndexBuildInputs mixed_workspace() {
  return inputs(
      {
          {"Zeta.md",
           {"intro"},
           {},
           {link("wiki", "Alpha", "goals"), link("wiki", "x"), link("embed", "logo.png"),
            link("wiki", "Nothing"), link("wiki", "", "intro"), link("wiki", "Alpha", "nope")}},
          {"notes/Alpha.md",
           {"goals"},
           {},
           {link("md", "../Zeta.md", "intro"), link("wiki", "nothing"), link("wiki", "pic.png"),
            link("wiki", "", "missing"), link("md", "Zeta")}},
          {"a/x.md", {}, {}, {link("wiki", "Zeta"), link("wiki", "Nothing")}},
          {"b/x.md"},
          {"docs/index.md"},
      },
      {"img/logo.png", "b/pic.png", "a/pic.png"});
}

TEST(LinkPass, EveryOutcomeIsStoredAndSortedIntoItsList) {
  const BuildOutput out = build(mixed_workspace());
  const WorkspaceIndex& ix = out.workspace_index;
  ASSERT_EQ(ix.notes.size(), 5u);
  ASSERT_EQ(ix.notes[0].id, "Alpha");
  ASSERT_EQ(ix.notes[1].id, "Zeta");

  EXPECT_EQ(describe_all(ix, 0), (std::vector<std::string>{
                                     "../Zeta.md#intro -> resolved Zeta",
                                     "nothing -> unresolved",
                                     "pic.png -> ambiguous attachment 2 attachment 1",
                                     "#missing -> missing-fragment Alpha",
                                     // A Markdown link is a path from its note's directory.
                                     "Zeta -> unresolved",
                                 }));
  EXPECT_EQ(describe_all(ix, 1), (std::vector<std::string>{
                                     "Alpha#goals -> resolved Alpha",
                                     "x -> ambiguous a/x b/x",
                                     "logo.png -> resolved attachment 0",
                                     "Nothing -> unresolved",
                                     "#intro -> resolved Zeta",
                                     "Alpha#nope -> missing-fragment Alpha",
                                 }));
  EXPECT_EQ(describe_all(ix, 2),
            (std::vector<std::string>{"Zeta -> resolved Zeta", "Nothing -> unresolved"}));
  EXPECT_TRUE(ix.outgoing[3].empty());
  EXPECT_TRUE(ix.outgoing[4].empty());
  EXPECT_EQ(ix.outgoing.size(), 5u);

  // Missing fragments count as backlinks of the note found, self-links
  // included; attachments and ambiguous links are in no list. Lists run
  // by (source NoteIx, LinkIx), not by input order.
  ASSERT_EQ(ix.backlinks.size(), 5u);
  EXPECT_EQ(ix.backlinks[0], (Refs{{0, 3}, {1, 0}, {1, 5}}));
  EXPECT_EQ(ix.backlinks[1], (Refs{{0, 0}, {1, 4}, {2, 0}}));
  for (NoteIx k : {2, 3, 4}) EXPECT_TRUE(ix.backlinks[k].empty()) << k;
  EXPECT_EQ(ix.placeholders, (Refs{{0, 1}, {0, 4}, {1, 3}, {2, 1}}));
  // nothing, Zeta and Nothing: targets compare byte for byte, so the two
  // Nothing links count once and nothing counts apart from them.
  EXPECT_EQ(ix.unique_placeholder_count, 3u);
}

struct FragmentCase {
  const char* name;
  LinkInput input;
  const char* expected;  // describe() of the stored link
};

void PrintTo(const FragmentCase& c, std::ostream* os) { *os << c.name; }

class LinkFragments : public ::testing::TestWithParam<FragmentCase> {};

// The linking note n.md sits at the root beside Plan.md, whose heading
// slug is café and whose block is b1.
TEST_P(LinkFragments, ResolvedAndStored) {
  const FragmentCase& c = GetParam();
  const BuildOutput out =
      build(inputs({{"Plan.md", {"café"}, {"b1"}}, {"n.md", {}, {}, {c.input}}}));
  const WorkspaceIndex& ix = out.workspace_index;
  ASSERT_EQ(ix.outgoing.at(1).size(), 1u);
  EXPECT_EQ(describe(ix.outgoing[1][0], ix), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LinkFragments,
    ::testing::Values(
        FragmentCase{"EmptyWikiFragmentIsNone", link("wiki", "Plan", ""), "Plan -> resolved Plan"},
        FragmentCase{"EmptyMdFragmentIsNone", link("md", "Plan.md", ""),
                     "Plan.md -> resolved Plan"},
        FragmentCase{"AbsentFragment", link("embed", "Plan"), "Plan -> resolved Plan"},
        // Markdown fragments are decoded for the lookup and stored as written.
        FragmentCase{"MdFragmentDecoded", link("md", "Plan.md", "Caf%C3%A9"),
                     "Plan.md#Caf%C3%A9 -> resolved Plan"},
        FragmentCase{"WikiFragmentNotDecoded", link("wiki", "Plan", "Caf%C3%A9"),
                     "Plan#Caf%C3%A9 -> missing-fragment Plan"},
        FragmentCase{"EmbedFragmentNotDecoded", link("embed", "Plan", "Caf%C3%A9"),
                     "Plan#Caf%C3%A9 -> missing-fragment Plan"},
        FragmentCase{"UndecodableMdFragmentKept", link("md", "Plan.md", "Caf%FF"),
                     "Plan.md#Caf%FF -> missing-fragment Plan"},
        FragmentCase{"WikiFragmentAsWritten", link("wiki", "Plan", "Café"),
                     "Plan#Café -> resolved Plan"},
        FragmentCase{"BlockFragment", link("wiki", "Plan", "^b1"), "Plan#^b1 -> resolved Plan"},
        // Only Markdown links are paths; the same target as a wiki link
        // takes the id lookups.
        FragmentCase{"MdTargetIsAPath", link("md", "./Plan"), "./Plan -> resolved Plan"},
        FragmentCase{"WikiTargetIsAnId", link("wiki", "Plan.md"), "Plan.md -> resolved Plan"}),
    [](const auto& info) { return info.param.name; });

struct CountCase {
  const char* name;
  std::vector<std::string> targets;  // wiki links of one note
  std::uint64_t placeholders;
  std::uint64_t unique;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class PlaceholderCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(PlaceholderCount, CountsDistinctTargetTexts) {
  const CountCase& c = GetParam();
  std::vector<LinkInput> links;
  for (const std::string& t : c.targets) links.push_back(link("wiki", t));
  const BuildOutput out = build(inputs({{"Plan.md"}, {"n.md", {}, {}, std::move(links)}}));
  EXPECT_EQ(out.workspace_index.placeholders.size(), c.placeholders);
  EXPECT_EQ(out.workspace_index.unique_placeholder_count, c.unique);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PlaceholderCount,
    ::testing::Values(CountCase{"None", {}, 0, 0}, CountCase{"CaseDiffers", {"Foo", "foo"}, 2, 2},
                      CountCase{"SameTwice", {"Foo", "Foo"}, 2, 1},
                      CountCase{"ExtensionCounts", {"Foo.md", "Foo"}, 2, 2},
                      CountCase{"ResolvedNotCounted", {"Foo", "Plan", "Foo"}, 2, 1}),
    [](const auto& info) { return info.param.name; });

TEST(LinkPass, InvalidKindIsReportedForTheFirstNoteByIdWithItsInputPosition) {
  // b.md comes first in input, a.md first by id: a.md's bad link is met
  // first, after its valid one.
  IndexBuildInputs in = inputs({{"b.md", {}, {}, {link("Wiki", "t")}},
                                {"a.md", {}, {}, {link("wiki", "b"), link("MD", "t")}}});
  const BuildResult result = build_index_core(std::move(in));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "invalid link kind MD at note input 1 link 1");
}

// Every link to one ambiguous group views that group's members in the index:
// n links to a group of n notes hold n views, not n * n indices. The views
// survive moving the index, as into its Python object.
TEST(LinkPass, LinksToOneAmbiguousGroupShareItsMembers) {
  constexpr std::size_t kNotes = 50;
  std::vector<NoteSpec> notes;
  for (std::size_t i = 0; i < kNotes; ++i) {
    notes.push_back(
        {"d" + std::to_string(i) + "/a.md", {}, {}, {link("wiki", "a"), link("wiki", "A")}});
  }
  BuildOutput out = build(inputs(std::move(notes)));
  const WorkspaceIndex ix = std::move(out.workspace_index);
  const CandidateGroup& exact = ix.notes_by_suffix.at("a");
  const CandidateGroup& lower = ix.notes_by_suffix_lower.at("a");
  ASSERT_EQ(exact.size(), kNotes);
  for (const std::vector<OutgoingLink>& links : ix.outgoing) {
    ASSERT_EQ(links.size(), 2u);
    const auto* by_exact = std::get_if<Ambiguous>(&links[0].resolution);
    const auto* by_lower = std::get_if<Ambiguous>(&links[1].resolution);
    ASSERT_TRUE(by_exact && by_lower);
    EXPECT_EQ(by_exact->members.data(), exact.data());
    EXPECT_EQ(by_lower->members.data(), lower.data());
    EXPECT_EQ(by_exact->size(), kNotes);
    EXPECT_EQ((*by_lower)[kNotes - 1], (TargetRef{TargetKind::Note, kNotes - 1}));
  }
}

struct PreferredCase {
  const char* name;
  std::vector<std::string> notes;
  std::vector<std::string> attachments = {};
  Options options = {true, true};
  std::vector<std::pair<std::string, std::string>> expected = {};  // path -> preferred id
};

void PrintTo(const PreferredCase& c, std::ostream* os) { *os << c.name; }

class PreferredIds : public ::testing::TestWithParam<PreferredCase> {};

TEST_P(PreferredIds, DirectoryIdWhenItReachesItsOwner) {
  const PreferredCase& c = GetParam();
  std::vector<NoteSpec> notes;
  for (const std::string& p : c.notes) notes.push_back({p});
  const BuildOutput out = build(inputs(std::move(notes), c.attachments, c.options));
  const WorkspaceIndex& ix = out.workspace_index;
  for (const auto& [path, preferred] : c.expected) {
    const NoteIx k = ix.note_by_path.at(path);
    EXPECT_EQ(ix.notes[k].preferred_id, preferred) << path;
    // The rows carry the same choice.
    EXPECT_EQ(out.note_rows.at(k).preferred_id, preferred) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Owners, PreferredIds,
    ::testing::Values(
        PreferredCase{
            "LoneOwner", {"docs/index.md"}, {}, {true, true}, {{"docs/index.md", "docs"}}},
        PreferredCase{"Off", {"docs/index.md"}, {}, {false, true}, {{"docs/index.md", "index"}}},
        PreferredCase{"NoteOfThatNameWins",
                      {"docs/index.md", "docs.md"},
                      {},
                      {true, true},
                      {{"docs/index.md", "index"}, {"docs.md", "docs"}}},
        PreferredCase{"TwoOwnersOfTheSameName",
                      {"a/x/index.md", "b/x/index.md"},
                      {},
                      {true, true},
                      {{"a/x/index.md", "a/x"}, {"b/x/index.md", "b/x"}}},
        PreferredCase{"AmbiguousName",
                      {"docs/index.md", "a/docs.md", "b/docs.md"},
                      {},
                      {true, true},
                      {{"docs/index.md", "index"}}},
        PreferredCase{
            "ReadmeOwner", {"docs/README.md"}, {}, {true, true}, {{"docs/README.md", "docs"}}},
        PreferredCase{
            "RootOwnerKeepsItsId", {"README.md"}, {}, {true, true}, {{"README.md", "README"}}},
        PreferredCase{"DirectoriesDisabled",
                      {"docs/index.md"},
                      {},
                      {true, false},
                      {{"docs/index.md", "index"}}},
        PreferredCase{"AttachmentOfThatNameWithoutDirectories",
                      {"docs/index.md"},
                      {"docs"},
                      {true, false},
                      {{"docs/index.md", "index"}}},
        // Characters that cannot stand in a wiki link target.
        PreferredCase{"UnusableCharacters",
                      {"notes#1/index.md", "a|b/index.md", "c]d/index.md", "e\\f/index.md",
                       "g\nh/index.md", "i\rj/index.md", "k/l/index.md"},
                      {},
                      {true, true},
                      {{"notes#1/index.md", "notes#1/index"},
                       {"a|b/index.md", "a|b/index"},
                       {"c]d/index.md", "c]d/index"},
                       {"e\\f/index.md", "e\\f/index"},
                       {"g\nh/index.md", "g\nh/index"},
                       {"i\rj/index.md", "i\rj/index"},
                       {"k/l/index.md", "l"}}},
        PreferredCase{"DotDirectory",
                      {"./index.md", "x/index.md"},
                      {},
                      {true, true},
                      {{"./index.md", "./index"}, {"x/index.md", "x"}}},
        // With absolute links the directory id is the whole directory; one
        // holding "/" is tried as an id, then as a path from the root, whose
        // directory owner is found only when directories resolve.
        PreferredCase{"AbsoluteDirectoryAsPath",
                      {"a/x/index.md"},
                      {},
                      {true, true, true},
                      {{"a/x/index.md", "a/x"}}},
        PreferredCase{"AbsoluteNoteOfThatIdWins",
                      {"a/x/index.md", "a/x.md"},
                      {},
                      {true, true, true},
                      {{"a/x/index.md", "a/x/index"}, {"a/x.md", "a/x"}}},
        PreferredCase{"AbsoluteDirectoryPathDisabled",
                      {"a/x/index.md"},
                      {},
                      {true, false, true},
                      {{"a/x/index.md", "a/x/index"}}},
        // Without the owner maps a directory id can still reach its owner
        // through the owner's own path suffixes.
        PreferredCase{"DisabledReachesOwnerBySuffix",
                      {"index/index.md", "docs/README.md"},
                      {},
                      {true, false, true},
                      {{"index/index.md", "index"}, {"docs/README.md", "docs/README"}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
