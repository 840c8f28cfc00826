/*
 * Tests resolve_note_fragment and the match_* lookups over a WorkspaceIndex. Each lookup gives
 * nullopt on a miss, Ambiguous when a key names a group, and otherwise a Resolved target. For a
 * single note, the fragment is then checked, and a failed check gives MissingFragment for that
 * note. The Lookups fixture builds one small workspace with build_index_core in SetUp. Its helpers
 * turn paths into the NoteIx values the index assigns, and they keep expected Ambiguous members
 * alive for the test.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/check.hpp"
#include "workspace/index_build.hpp"
#include "workspace/lookups.hpp"

using namespace quenbrix::workspace;
using quenbrix::platform::InvariantFailure;

namespace {

// Builds an IndexedNote by hand, filling only its heading key and block id sets, so that the
// fragment check runs without an index build.
IndexedNote note_with(std::vector<std::string> headings, std::vector<std::string> blocks) {
  IndexedNote n;
  n.path = "n.md";
  n.id = "n";
  for (auto& h : headings) n.heading_keys.insert(std::move(h));
  for (auto& b : blocks) n.block_ids.insert(std::move(b));
  return n;
}

struct FragmentCase {
  const char* name;
  std::optional<std::string> fragment;
  bool found;
};

class FragmentCheck : public ::testing::TestWithParam<FragmentCase> {};

// Heading keys are the note's slugs lower-cased; block ids keep their case.
TEST_P(FragmentCheck, HeadingsAndBlocks) {
  // The check targets note 1. Note 0's "intro" shows that another note's headings are never
  // consulted.
  const std::vector<IndexedNote> notes = {
      note_with({"intro"}, {}),
      note_with({"getting-started", "überblick", "abc", "σας", "v1.2"}, {"abc", "Ref"})};
  const FragmentCase& c = GetParam();
  // An empty fragment is passed as an empty string, not as nullopt. Both resolve, as the Absent
  // and Empty cases show.
  const Fragment f = c.fragment ? Fragment(*c.fragment) : std::nullopt;
  // A failed check yields MissingFragment for the note, never nullopt.
  const Resolution expected =
      c.found ? Resolution{Resolved{{TargetKind::Note, 1}}} : Resolution{MissingFragment{1}};
  EXPECT_EQ(resolve_note_fragment(notes, 1, f), expected);
}

// Heading fragments match as a slug in any case, as the heading text, or with punctuation
// ("Getting Started?!" finds getting-started). Fragments starting with ^ match block ids in exact
// case and never headings.
INSTANTIATE_TEST_SUITE_P(
    Cases, FragmentCheck,
    ::testing::Values(
        FragmentCase{"Absent", std::nullopt, true}, FragmentCase{"Empty", "", true},
        FragmentCase{"Slug", "getting-started", true},
        FragmentCase{"SlugAnyCase", "Getting-Started", true},
        FragmentCase{"HeadingAsWritten", "Getting Started", true},
        FragmentCase{"LowerCaseWithSpace", "getting started", true},
        FragmentCase{"NonAsciiUpperCase", "ÜBERBLICK", true},
        FragmentCase{"SlugOfPunctuation", "Getting Started?!", true},
        FragmentCase{"FinalSigmaUpperCase", "ΣΑΣ", true},
        // A key the slug algorithm would change is still found in any case.
        FragmentCase{"KeyKeptByLowerCasingOnly", "V1.2", true},
        FragmentCase{"OtherNotesHeading", "intro", false}, FragmentCase{"Block", "^abc", true},
        FragmentCase{"BlockExactCase", "^Ref", true}, FragmentCase{"BlockOtherCase", "^ABC", false},
        FragmentCase{"BlockLowerOfUpper", "^ref", false}, FragmentCase{"BareCaret", "^", false},
        FragmentCase{"BlockNeverFallsBackToHeadings", "^getting-started", false},
        FragmentCase{"HeadingNeverLooksAtBlocks", "Ref", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A bare "^" names the empty block id, so it resolves only when that id exists.
TEST(FragmentCheckEdges, EmptyBlockIdMatchesBareCaret) {
  const std::vector<IndexedNote> notes = {note_with({}, {""})};
  EXPECT_EQ(resolve_note_fragment(notes, 0, "^"), (Resolution{Resolved{{TargetKind::Note, 0}}}));
}

// Index 1 is past the end of a one-note vector, so the lookup throws instead of returning.
TEST(FragmentCheckEdges, NoteOutOfRangeIsAnInvariantFailure) {
  const std::vector<IndexedNote> notes = {note_with({}, {})};
  EXPECT_THROW(resolve_note_fragment(notes, 1, std::nullopt), InvariantFailure);
}

// A small workspace built by the index build. Notes get the heading slug
// "goals" when their path is listed in `with_goals`.
class Lookups : public ::testing::Test {
 protected:
  // Seven notes and four attachments. Notes that differ only in case (Plan.md and plan.md, and the
  // attachments a/pic.png and A/Pic.PNG) give the case-folding lookups something to group.
  void SetUp() override {
    IndexBuildInputs in;
    in.root = "/w";
    in.note_paths = {"Plan.md",       "plan.md",   "a/x.md",       "b/x.md",
                     "docs/index.md", "README.md", "Work/index.md"};
    in.attachment_paths = {"b/pic.png", "a/pic.png", "A/Pic.PNG", "img/Logo.png"};
    in.note_exts = {".md"};
    in.directory_mode = "resolve";
    const std::size_t n = in.note_paths.size();
    // The per-note link, heading and block lists are kept parallel to note_paths, with one empty
    // list per note.
    in.note_links.resize(n);
    in.heading_slugs.resize(n);
    in.block_ids.resize(n);
    // Only plan.md and docs/index.md have the heading goals, so "goals" on Plan.md gives
    // MissingFragment.
    in.heading_slugs[1] = {"goals"};  // plan.md
    in.heading_slugs[4] = {"goals"};  // docs/index.md
    // emplace() engages the optional with an empty snapshot instead of leaving it unset.
    in.physical_paths.emplace();
    BuildResult result = build_index_core(std::move(in));
    // A failed ASSERT in SetUp stops the test before it runs and prints the build error.
    ASSERT_TRUE(result) << result.error();
    out_ = std::move(result.value());
  }

  const WorkspaceIndex& ix() const { return out_.workspace_index; }
  // NoteIx follows id order, not input order, so the expected target is found through
  // note_by_path.
  Resolution note(std::string_view path) const { return Resolved{{TargetKind::Note, ix_of(path)}}; }
  Resolution missing(std::string_view path) const { return MissingFragment{ix_of(path)}; }
  Resolution notes(std::vector<std::string_view> paths) const {
    std::vector<std::uint64_t> members;
    for (auto p : paths) members.push_back(ix_of(p));
    return expected_ambiguity(TargetKind::Note, std::move(members));
  }
  static Resolution attachment(std::uint64_t a) { return Resolved{{TargetKind::Attachment, a}}; }
  Resolution attachments(std::vector<std::uint64_t> as) const {
    return expected_ambiguity(TargetKind::Attachment, std::move(as));
  }
  // An Ambiguous views its members: the expected ones live as long as the test.
  Resolution expected_ambiguity(TargetKind kind, std::vector<std::uint64_t> members) const {
    return Ambiguous{kind, expected_members_.emplace_back(std::move(members))};
  }
  // A deque never moves its elements on emplace_back, so the views held by earlier expected
  // Ambiguous values stay valid.
  mutable std::deque<std::vector<std::uint64_t>> expected_members_;
  // at() throws for a path that is not in the index, which fails the test.
  NoteIx ix_of(std::string_view path) const { return ix().note_by_path.at(std::string(path)); }

  BuildOutput out_;
};

TEST_F(Lookups, NoteIds) {
  EXPECT_EQ(match_note_id(ix(), "plan", std::nullopt), note("plan.md"));
  EXPECT_EQ(match_note_id(ix(), "plan", "Goals"), note("plan.md"));
  // The exact id "Plan" picks Plan.md, and its missing heading is reported rather than falling
  // through to plan.md.
  EXPECT_EQ(match_note_id(ix(), "Plan", "goals"), missing("Plan.md"));
  EXPECT_EQ(match_note_id(ix(), "PLAN", std::nullopt), std::nullopt);
  EXPECT_EQ(match_note_id(ix(), "plan.md", std::nullopt), std::nullopt);  // the id, not the path

  // Ids differing only in case share one lower-cased group: Plan sorts
  // before plan, and an ambiguity never looks at the fragment.
  EXPECT_EQ(match_note_id_lower(ix(), "PLAN", "goals"), notes({"Plan.md", "plan.md"}));
  // The id of a/x.md is a/x, so the lower-cased lookup finds it from A/X but misses plain x.
  EXPECT_EQ(match_note_id_lower(ix(), "A/X", std::nullopt), note("a/x.md"));
  EXPECT_EQ(match_note_id_lower(ix(), "A/X", "goals"), missing("a/x.md"));
  EXPECT_EQ(match_note_id_lower(ix(), "x", std::nullopt), std::nullopt);
}

TEST_F(Lookups, NoteSuffixes) {
  // Both notes end in x, so the group lists a/x.md then b/x.md by NoteIx, with no fragment check.
  EXPECT_EQ(match_note_suffix(ix(), "x", std::nullopt), notes({"a/x.md", "b/x.md"}));
  EXPECT_EQ(match_note_suffix(ix(), "b/x", "nope"), missing("b/x.md"));
  EXPECT_EQ(match_note_suffix(ix(), "docs/index", "goals"), note("docs/index.md"));
  EXPECT_EQ(match_note_suffix(ix(), "X", std::nullopt), std::nullopt);
  EXPECT_EQ(match_note_suffix(ix(), "x.md", std::nullopt),
            std::nullopt);  // keys are extension-stripped
  EXPECT_EQ(match_note_suffix_lower(ix(), "X", std::nullopt), notes({"a/x.md", "b/x.md"}));
  EXPECT_EQ(match_note_suffix_lower(ix(), "WORK/INDEX", std::nullopt), note("Work/index.md"));
}

// Owner lookups map a directory to its index or README note. The suffix form is exact in case, so
// "work" misses Work/index.md.
TEST_F(Lookups, DirectoryOwners) {
  EXPECT_EQ(match_owner_dir_suffix(ix(), "docs", "goals"), note("docs/index.md"));
  EXPECT_EQ(match_owner_dir_suffix(ix(), "Work", std::nullopt), note("Work/index.md"));
  EXPECT_EQ(match_owner_dir_suffix(ix(), "work", std::nullopt), std::nullopt);
  // The root directory's owner has no suffix key.
  EXPECT_EQ(match_owner_dir_suffix(ix(), "", std::nullopt), std::nullopt);
  EXPECT_EQ(match_owner_dir_suffix_lower(ix(), "WORK", "x"), missing("Work/index.md"));

  // The full-directory lookup reaches the root owner README.md through the empty directory.
  EXPECT_EQ(match_owner_dir(ix(), "", std::nullopt), note("README.md"));
  EXPECT_EQ(match_owner_dir(ix(), "docs", "nope"), missing("docs/index.md"));
  EXPECT_EQ(match_owner_dir(ix(), "work", std::nullopt), std::nullopt);
}

TEST_F(Lookups, Attachments) {
  // Groups list attachments by path in byte order, not by input order;
  // a fragment is never looked at.
  EXPECT_EQ(match_attachment_suffix(ix(), "pic.png"), attachments({1, 0}));
  // Exact case picks out A/Pic.PNG (2) from the lower-case pic.png pair.
  EXPECT_EQ(match_attachment_suffix(ix(), "Pic.PNG"), attachment(2));
  EXPECT_EQ(match_attachment_suffix(ix(), "Logo.png"), attachment(3));
  EXPECT_EQ(match_attachment_suffix(ix(), "logo.png"), std::nullopt);
  EXPECT_EQ(match_attachment_suffix(ix(), "pic"), std::nullopt);  // keys keep the extension
  // The lower-cased group holds all three pictures in path byte order: A/Pic.PNG (2), a/pic.png
  // (1), b/pic.png (0).
  EXPECT_EQ(match_attachment_suffix_lower(ix(), "PIC.png"), attachments({2, 1, 0}));
  EXPECT_EQ(match_attachment_suffix_lower(ix(), "IMG/LOGO.PNG"), attachment(3));
}

// match_path needs the whole path with its extension in exact case. The fragment is checked for
// notes but ignored for attachments.
TEST_F(Lookups, ExactPaths) {
  EXPECT_EQ(match_path(ix(), "plan.md", "goals"), note("plan.md"));
  EXPECT_EQ(match_path(ix(), "Plan.md", "goals"), missing("Plan.md"));
  EXPECT_EQ(match_path(ix(), "A/Pic.PNG", "Intro"), attachment(2));
  EXPECT_EQ(match_path(ix(), "a/pic.PNG", std::nullopt), std::nullopt);
  EXPECT_EQ(match_path(ix(), "plan", std::nullopt), std::nullopt);
}

// A default WorkspaceIndex makes every lookup miss, including the empty id and the root directory.
TEST(LookupsEmpty, EveryLookupMissesInAnEmptyIndex) {
  const WorkspaceIndex ix;
  EXPECT_EQ(match_note_id(ix, "", std::nullopt), std::nullopt);
  EXPECT_EQ(match_note_id_lower(ix, "a", std::nullopt), std::nullopt);
  EXPECT_EQ(match_note_suffix(ix, "a", std::nullopt), std::nullopt);
  EXPECT_EQ(match_note_suffix_lower(ix, "a", std::nullopt), std::nullopt);
  EXPECT_EQ(match_owner_dir_suffix(ix, "a", std::nullopt), std::nullopt);
  EXPECT_EQ(match_owner_dir_suffix_lower(ix, "a", std::nullopt), std::nullopt);
  EXPECT_EQ(match_attachment_suffix(ix, "a"), std::nullopt);
  EXPECT_EQ(match_attachment_suffix_lower(ix, "a"), std::nullopt);
  EXPECT_EQ(match_path(ix, "", std::nullopt), std::nullopt);
  EXPECT_EQ(match_owner_dir(ix, "", std::nullopt), std::nullopt);
}

}  // namespace
