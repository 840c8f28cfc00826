/*
 * Tests the workspace queries over indexes built in memory by build_index_core: splitting a typed
 * target at its first '#', resolving typed targets with one percent-decoding of the fragment,
 * looking notes up by id or by path, and comparing recorded physical facts with the disk. Most
 * tests hand the build a fixed snapshot, so the index never reads the disk; only the
 * ChangedPhysicalPath fixture makes a real scratch root, since that query compares recorded facts
 * with what is there now.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "workspace/describe_resolution.hpp"
#include "workspace/index_build.hpp"
#include "workspace/queries.hpp"

using namespace quenbrix::workspace;
namespace fs = std::filesystem;

namespace {

// An index of `notes` (a note written "path#slug" has that heading slug)
// over a supplied snapshot, so nothing is read from the disk.
BuildOutput build(std::vector<std::string> notes, TextMap<PhysicalFact> facts = {},
                  std::string root = "/w") {
  // Each spec is cut at its first '#'; substr(0, npos) keeps a spec without one whole, and every
  // note gets its own slug list, empty unless a slug follows.
  IndexBuildInputs in;
  in.root = std::move(root);
  in.note_exts = {".md"};
  in.directory_mode = "resolve";
  for (const std::string& spec : notes) {
    const std::size_t hash = spec.find('#');
    in.note_paths.push_back(spec.substr(0, hash));
    in.heading_slugs.push_back({});
    if (hash != std::string::npos) in.heading_slugs.back().push_back(spec.substr(hash + 1));
  }
  // One empty link list and block-id list per note keeps these lists the same length as
  // note_paths.
  in.note_links.resize(notes.size());
  in.block_ids.resize(notes.size());
  in.physical_paths = std::move(facts);
  BuildResult result = build_index_core(std::move(in));
  // A failed build is reported but the test body still runs, with an empty BuildOutput.
  if (!result) ADD_FAILURE() << "build failed: " << result.error();
  return result ? std::move(result.value()) : BuildOutput{};
}

struct SplitCase {
  const char* name;
  const char* typed;
  const char* target;
  std::optional<std::string_view> fragment;
};
// gtest calls this to print a parameter, so failures show the row's name instead of raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTypedTarget : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTypedTarget, CutsAtTheFirstHash) {
  const TypedTarget split = split_typed_target(GetParam().typed);
  EXPECT_EQ(split.target, GetParam().target);
  EXPECT_EQ(split.fragment, GetParam().fragment);
}

// The name lambda turns each row's name into the test name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Targets, SplitTypedTarget,
    ::testing::Values(SplitCase{"NoHash", "a/b", "a/b", std::nullopt},
                      SplitCase{"NameAndFragment", "a#goals", "a", "goals"},
                      SplitCase{"TrailingHashIsNoFragment", "a#", "a", std::nullopt},
                      SplitCase{"OnlyFragment", "#goals", "", "goals"},
                      SplitCase{"LaterHashesBelongToTheFragment", "a#b#c", "a", "b#c"},
                      SplitCase{"Empty", "", "", std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct TypedCase {
  const char* name;
  const char* typed;
  const char* from;  // source note path, or null
  const char* expected;
};
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class ResolveTypedTarget : public ::testing::TestWithParam<TypedCase> {};

TEST_P(ResolveTypedTarget, ResolvesAsTyped) {
  // Note a's slug holds a literal percent escape, while b's slug holds the raw bytes that "%C3%A9"
  // escapes; the rows test which spellings of the fragment reach each.
  const BuildOutput out =
      build({"a.md#h%C3%A9llo-w", "b.md#caf\xC3\xA9", "dir/c.md", "dir/d.md#x"});
  const WorkspaceIndex& ix = out.workspace_index;
  std::optional<NoteIx> from;
  if (GetParam().from != nullptr) from = lookup_path(ix, GetParam().from);
  const TypedResolution r = resolve_typed_target(ix, GetParam().typed, from);
  EXPECT_EQ(describe(r.resolution, ix, {}), GetParam().expected);
  // The record keeps what was typed, never the decoded form.
  const TypedTarget split = split_typed_target(GetParam().typed);
  EXPECT_EQ(r.target, split.target);
  EXPECT_EQ(r.fragment, split.fragment);
}

// Worked trace: "b#caf%25C3%25A9" decodes once to "caf%C3%A9", which is not b's slug, so it is a
// missing fragment; a second decode would have matched. "#x" from dir/d.md gives dir/d.md because
// d has the slug x.
INSTANTIATE_TEST_SUITE_P(
    Targets, ResolveTypedTarget,
    ::testing::Values(
        TypedCase{"PlainName", "b", nullptr, "note b.md"},
        TypedCase{"HeadingAsTyped", "b#caf\xC3\xA9", nullptr, "note b.md"},
        TypedCase{"EncodedHeadingIsDecodedOnce", "b#caf%C3%A9", nullptr, "note b.md"},
        // A slug that itself holds escapes matches as typed; decoding it
        // would miss.
        TypedCase{"SlugWithEscapesMatchesAsTyped", "a#h%C3%A9llo-w", nullptr, "note a.md"},
        TypedCase{"DecodedOnlyOnce", "b#caf%25C3%25A9", nullptr, "missing-fragment b.md"},
        TypedCase{"MissingHeading", "b#nope", nullptr, "missing-fragment b.md"},
        TypedCase{"BadEscapeStaysMissing", "b#%zz", nullptr, "missing-fragment b.md"},
        TypedCase{"EmptyNameIsTheSource", "#x", "dir/d.md", "note dir/d.md"},
        TypedCase{"RelativeToTheSource", "./c", "dir/d.md", "note dir/c.md"},
        TypedCase{"Unknown", "zzz#x", nullptr, "unresolved"}),
    [](const auto& info) { return info.param.name; });

// A lookup of one workspace: by id in {a.md, dir/b.md, x/c.md, y/c.md,
// e.md.md}, by path in {Notes/A.md, x/y.md, x/Y.md}.
struct LookupCase {
  const char* name;
  bool by_path;
  const char* key;
  const char* expected;  // note path, or null for none
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

// Turns a lookup result into the note's path so expectations compare strings; at() throws if the
// index is out of range.
std::optional<std::string> path_of(const WorkspaceIndex& ix, std::optional<NoteIx> k) {
  if (!k) return std::nullopt;
  return ix.notes.at(*k).path;
}

class Lookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, FindsTheNoteOrNone) {
  const LookupCase& c = GetParam();
  // The two key kinds use different workspaces: id rows need clashing stems, path rows need paths
  // that differ only in case.
  const BuildOutput out = c.by_path ? build({"Notes/A.md", "x/y.md", "x/Y.md"})
                                    : build({"a.md", "dir/b.md", "x/c.md", "y/c.md", "e.md.md"});
  const WorkspaceIndex& ix = out.workspace_index;
  const std::optional<NoteIx> found = c.by_path ? lookup_path(ix, c.key) : lookup_id(ix, c.key);
  const std::optional<std::string> expected =
      c.expected ? std::optional<std::string>(c.expected) : std::nullopt;
  EXPECT_EQ(path_of(ix, found), expected);
}

constexpr bool kById = false;
constexpr bool kByPath = true;

// Tracing the id rows: "b" finds dir/b.md, yet "dir/b" finds nothing; "c" is shared by x/c.md and
// y/c.md so it finds neither, while "x/c" finds x/c.md; "e.md" is e.md.md with one ".md" taken
// off.
INSTANTIATE_TEST_SUITE_P(
    Keys, Lookup,
    ::testing::Values(
        // By id: the exact id, or the id with one note extension after it.
        LookupCase{"Id", kById, "a", "a.md"}, LookupCase{"IdWithExtension", kById, "a.md", "a.md"},
        LookupCase{"ShortestSuffixId", kById, "b", "dir/b.md"},
        LookupCase{"LongerPathIsNoId", kById, "dir/b", nullptr},
        LookupCase{"SuffixIdOfClash", kById, "x/c", "x/c.md"},
        LookupCase{"ClashingStemIsNoId", kById, "c", nullptr},
        LookupCase{"CaseMatters", kById, "A", nullptr},
        LookupCase{"OtherExtension", kById, "a.txt", nullptr},
        LookupCase{"OnlyOneExtensionTakenOff", kById, "e.md.md", "e.md.md"},
        LookupCase{"IdKeepingItsInnerExtension", kById, "e.md", "e.md.md"},
        LookupCase{"EmptyId", kById, "", nullptr},
        // By path: the exact path, or the only note whose path differs in case.
        LookupCase{"ExactPath", kByPath, "Notes/A.md", "Notes/A.md"},
        LookupCase{"PathInOtherCase", kByPath, "notes/a.MD", "Notes/A.md"},
        LookupCase{"ExactAmongCaseVariants", kByPath, "x/Y.md", "x/Y.md"},
        LookupCase{"CaseVariantOfTwo", kByPath, "X/y.md", nullptr},
        LookupCase{"NoExtensionIsNoPath", kByPath, "Notes/A", nullptr},
        LookupCase{"MissingPath", kByPath, "z.md", nullptr}),
    [](const auto& info) { return info.param.name; });

// A scratch root holding a.md and b/; the index records facts about it.
class ChangedPhysicalPath : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qb-queries-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // mkdtemp has overwritten the X's in pattern, so pattern now names the made folder; canonical
    // gives it as a resolved path.
    root_ = fs::canonical(pattern);
    std::ofstream(root_ / "a.md") << "x";
    fs::create_directories(root_ / "b");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Builds an index with no notes over the given facts and the real root, and returns the first
  // recorded path whose fact no longer holds, copied out because the returned view may refer into
  // the index that is destroyed on return.
  std::optional<std::string> changed(TextMap<PhysicalFact> facts) {
    const BuildOutput out = build({}, std::move(facts), root_.string());
    const std::optional<std::string_view> path = changed_physical_path(out.workspace_index);
    if (!path) return std::nullopt;
    return std::string(*path);
  }

  fs::path root_;
};

TEST_F(ChangedPhysicalPath, NothingRecordedNothingChanged) { EXPECT_EQ(changed({}), std::nullopt); }

TEST_F(ChangedPhysicalPath, FactsThatStillHold) {
  TextMap<PhysicalFact> facts;
  facts.emplace("a.md", PhysicalFact::canonical("a.md"));
  facts.emplace("b", PhysicalFact::canonical("b"));
  facts.emplace("gone.md", PhysicalFact::missing());
  EXPECT_EQ(changed(std::move(facts)), std::nullopt);
}

// Two of the three facts fail, "b" now existing and "B" gone, yet the query reports one path, not
// a list.
TEST_F(ChangedPhysicalPath, FirstChangeInByteOrder) {
  TextMap<PhysicalFact> facts;
  facts.emplace("b", PhysicalFact::missing());  // exists now
  facts.emplace("a.md", PhysicalFact::canonical("a.md"));
  facts.emplace("B", PhysicalFact::canonical("B"));  // missing now, and "B" < "b"
  EXPECT_EQ(changed(std::move(facts)), "B");
}

TEST_F(ChangedPhysicalPath, AnotherCanonicalPathIsAChange) {
  TextMap<PhysicalFact> facts;
  // The path still exists, but a canonical fact holding a different path counts as a change, so
  // the comparison covers the path as well as the kind.
  facts.emplace("a.md", PhysicalFact::canonical("elsewhere.md"));
  EXPECT_EQ(changed(std::move(facts)), "a.md");
}

TEST(PhysicalFactsInAnyOrder, ListsEveryFactOnce) {
  TextMap<PhysicalFact> facts;
  for (int i = 0; i < 50; ++i) facts.emplace("p" + std::to_string(i), PhysicalFact::missing());
  const BuildOutput out = build({}, std::move(facts));
  const auto listed = physical_facts_in_any_order(out.workspace_index);
  ASSERT_EQ(listed.size(), 50u);
  TextSet seen;
  for (const auto& [path, fact] : listed) {
    // Pointer equality shows each listed entry refers to the index's own fact rather than a copy.
    EXPECT_EQ(fact, &out.workspace_index.physical_facts.at(path));
    seen.insert(std::string(path));
  }
  // With 50 entries listed, a set of 50 distinct paths shows none was listed twice.
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
