/*
 * Tests resolve_target, which maps a link target, an optional fragment and an optional source note
 * to a note, an attachment, a missing fragment, an ambiguity or nothing, by running a cascade of
 * lookups that stops at the first one to find anything. Each TargetCase row builds its own index
 * in memory, resolves once, and compares describe's text with the row's expected string. Suites
 * cover the empty target, path-form targets, each cascade step, precedence between steps, the
 * absolute-links mode, and the check on the source index.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/check.hpp"
#include "workspace/describe_resolution.hpp"
#include "workspace/index_build.hpp"
#include "workspace/target_resolution.hpp"

using namespace quenbrix::workspace;
using quenbrix::platform::InvariantFailure;

namespace {

// One workspace and one target. A note written "path#slug" has that heading
// slug. The index is built from a supplied, empty snapshot: a path-form
// candidate counts as existing, so no case-insensitive path step runs and
// nothing is read from the disk.
struct TargetCase {
  // Doubles as the test name through each suite's name lambda, so it must be unique within a suite
  // and hold only letters, digits and underscores.
  const char* name;
  // Note paths, each optionally followed by '#' and one heading slug. The order listed does not
  // set the order in which ambiguous candidates print: S04Ambiguous lists b/x.md first and still
  // prints a/x.md first.
  std::vector<std::string> notes = {};
  // Passed to the index and also to describe. S07DecodedBeforeLiteral holds both "a%20b.png" and
  // "a b.png", and the target "a%20b.png" finds the decoded name.
  std::vector<std::string> attachments = {};
  // Empty by default, which the EmptyTarget rows rely on to name the source note.
  const char* target = "";
  // A fragment does not stop an attachment from resolving: S08Attachment carries "Intro" and still
  // gives the attachment, while a note lacking the heading gives missing-fragment.
  std::optional<std::string> fragment = std::nullopt;
  // Looked up with note_by_path.at, so it must be one of the note paths, written without its slug.
  const char* from = nullptr;  // path of the source note
  // Per the PathForm rows, true makes a non-empty target a path and skips the cascade, so "plan"
  // no longer finds sub/plan.md; with an empty target it has no effect.
  bool path_form = false;
  // false sets directory_mode to "disabled", which turns off the owner steps: "docs" then no
  // longer finds docs/index.md, in either S05OwnerDisabled or S13OwnerLowerDisabled.
  bool directories = true;  // directory_mode "resolve"
  // When true, a target holding a slash is read from the root, as the AbsoluteLinks rows show.
  bool absolute_links = false;
  // describe's text: a kind and a path, "unresolved", or "ambiguous" followed by every candidate,
  // comma-separated. In each ambiguous row the candidates come in byte order of path, so
  // "A/PIC.png" precedes "a/pic.png" and "b/Pic.png" whatever order the attachments were listed
  // in.
  const char* expected = "";
};

// Lets gtest print a row by its name instead of dumping its fields.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

// Builds an index from one row. Every case uses the root "/w" and the single note extension ".md",
// which is why "plan" and "plan.md" both reach plan.md.
BuildOutput build(const TargetCase& c) {
  IndexBuildInputs in;
  in.root = "/w";
  in.note_exts = {".md"};
  // directory_mode takes the strings "resolve" and "disabled" here.
  in.directory_mode = c.directories ? "resolve" : "disabled";
  in.absolute_links = c.absolute_links;
  in.attachment_paths = c.attachments;
  // Each spec is cut at its first '#'; substr(0, npos) keeps a spec without a slug whole.
  for (const std::string& spec : c.notes) {
    const std::size_t hash = spec.find('#');
    in.note_paths.push_back(spec.substr(0, hash));
    in.heading_slugs.push_back({});
    if (hash != std::string::npos) in.heading_slugs.back().push_back(spec.substr(hash + 1));
  }
  // One empty link list and block-id list per note keeps these lists the same length as
  // note_paths.
  in.note_links.resize(c.notes.size());
  in.block_ids.resize(c.notes.size());
  in.physical_paths.emplace();
  // On failure the error is reported and an empty BuildOutput comes back, so the row still runs.
  BuildResult result = build_index_core(std::move(in));
  if (!result) ADD_FAILURE() << "build failed: " << result.error();
  return result ? std::move(result.value()) : BuildOutput{};
}

class ResolveTarget : public ::testing::TestWithParam<TargetCase> {};

// Worked trace of MissingFragmentBeforeLaterNote: "plan" finds plan.md at the exact-id step, which
// lacks heading "goals", so the result is missing-fragment plan.md and the cascade stops there;
// sub/Plan.md, which has the heading, is never tried. Likewise in ExactAttachmentBeforeLowerId the
// exact attachment "pic" wins over PIC.md, which only a lower-case step would reach.
TEST_P(ResolveTarget, Cascade) {
  const TargetCase& c = GetParam();
  const BuildOutput out = build(c);
  const WorkspaceIndex& ix = out.workspace_index;
  std::optional<NoteIx> source;
  // at() throws if the row's from is not a note path, ending the test with an error.
  if (c.from) source = ix.note_by_path.at(c.from);
  // An unset fragment is passed as nullopt, not as an empty fragment.
  const Fragment f = c.fragment ? Fragment(*c.fragment) : std::nullopt;
  EXPECT_EQ(describe(resolve_target(ix, c.target, f, source, c.path_form), ix, c.attachments),
            c.expected);
}

// Traces: an empty target resolves to the source, and "Intro" is checked against the source's
// slugs, found as "intro" in a.md but absent from b.md; with no source there is nothing to name,
// so even a workspace holding the heading gives unresolved.
INSTANTIATE_TEST_SUITE_P(EmptyTarget, ResolveTarget,
                         ::testing::Values(TargetCase{.name = "NamesSource",
                                                      .notes = {"a.md#intro", "b.md"},
                                                      .from = "a.md",
                                                      .expected = "note a.md"},
                                           TargetCase{.name = "FragmentInSource",
                                                      .notes = {"a.md#intro", "b.md"},
                                                      .fragment = "Intro",
                                                      .from = "a.md",
                                                      .expected = "note a.md"},
                                           TargetCase{.name = "FragmentMissingInSource",
                                                      .notes = {"a.md#intro", "b.md"},
                                                      .fragment = "Intro",
                                                      .from = "b.md",
                                                      .expected = "missing-fragment b.md"},
                                           TargetCase{.name = "NoSource",
                                                      .notes = {"a.md#intro"},
                                                      .fragment = "Intro",
                                                      .expected = "unresolved"},
                                           TargetCase{.name = "PathFormFlagIgnored",
                                                      .notes = {"a.md"},
                                                      .from = "a.md",
                                                      .path_form = true,
                                                      .expected = "note a.md"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Traces: "./plan" from sub/a.md is read from the source's folder and gives sub/plan.md; "plan.md"
// with path_form from sub/a.md also lands on sub/plan.md, whose missing heading "x" is reported
// rather than passed over. The last four rows show that "." and ".." alone, like ".hidden" and
// "..x", are plain names: "." with ".md" appended is "..md", and ".." with it is "...md".
INSTANTIATE_TEST_SUITE_P(
    PathForm, ResolveTarget,
    ::testing::Values(
        TargetCase{.name = "ByCascade",
                   .notes = {"sub/plan.md"},
                   .target = "plan",
                   .expected = "note sub/plan.md"},
        TargetCase{.name = "FlagSkipsCascade",
                   .notes = {"sub/plan.md"},
                   .target = "plan",
                   .path_form = true,
                   .expected = "unresolved"},
        TargetCase{.name = "SlashSkipsCascade",
                   .notes = {"sub/plan.md"},
                   .target = "/plan",
                   .expected = "unresolved"},
        TargetCase{.name = "ParentSkipsCascade",
                   .notes = {"x.md"},
                   .target = "../x",
                   .expected = "unresolved"},
        TargetCase{.name = "DotSlashFromSource",
                   .notes = {"sub/plan.md", "sub/a.md"},
                   .target = "./plan",
                   .from = "sub/a.md",
                   .expected = "note sub/plan.md"},
        TargetCase{.name = "FlagFromSource",
                   .notes = {"sub/plan.md", "sub/a.md"},
                   .target = "plan.md",
                   .fragment = "x",
                   .from = "sub/a.md",
                   .path_form = true,
                   .expected = "missing-fragment sub/plan.md"},
        // Of the forms that begin with a dot only "./" and "../" are paths.
        TargetCase{.name = "Hidden",
                   .notes = {".hidden.md"},
                   .target = ".hidden",
                   .expected = "note .hidden.md"},
        TargetCase{
            .name = "DotDotName", .notes = {"..x.md"}, .target = "..x", .expected = "note ..x.md"},
        TargetCase{.name = "Dot", .notes = {"..md"}, .target = ".", .expected = "note ..md"},
        TargetCase{.name = "DotDot", .notes = {"...md"}, .target = "..", .expected = "note ...md"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each step of the cascade finding the target, in cascade order. Where a
// later step would find something else, the row shows that the earlier one
// wins.
INSTANTIATE_TEST_SUITE_P(
    Steps, ResolveTarget,
    ::testing::Values(TargetCase{.name = "S01Id",
                                 .notes = {"plan.md", "a/plan.md", "b/plan.md"},
                                 .target = "plan",
                                 .expected = "note plan.md"},
                      TargetCase{.name = "S02StrippedId",
                                 .notes = {"plan.md", "a/plan.md", "b/plan.md"},
                                 .target = "plan.md",
                                 .expected = "note plan.md"},
                      TargetCase{.name = "S02ExtensionInAnyCase",
                                 .notes = {"Plan.md"},
                                 .target = "Plan.MD",
                                 .expected = "note Plan.md"},
                      TargetCase{.name = "S03SuffixAsWritten",
                                 .notes = {"v/k.md.md", "v/k.md"},
                                 .target = "v/k.md",
                                 .expected = "note v/k.md.md"},
                      TargetCase{.name = "S04StrippedSuffix",
                                 .notes = {"deep/a/x.md", "b/x.md"},
                                 .target = "deep/a/x",
                                 .expected = "note deep/a/x.md"},
                      TargetCase{.name = "S04Ambiguous",
                                 .notes = {"b/x.md", "a/x.md"},
                                 .target = "x",
                                 .expected = "ambiguous note a/x.md, note b/x.md"},
                      TargetCase{.name = "S04ById",
                                 .notes = {"b/x.md", "a/x.md"},
                                 .target = "b/x",
                                 .expected = "note b/x.md"},
                      TargetCase{.name = "S04StrippedSuffixBeforeAttachment",
                                 .notes = {"sub/plan.md"},
                                 .attachments = {"x/sub/plan.md"},
                                 .target = "sub/plan.md",
                                 .expected = "note sub/plan.md"},
                      TargetCase{.name = "S05Owner",
                                 .notes = {"docs/index.md"},
                                 .target = "docs",
                                 .expected = "note docs/index.md"},
                      TargetCase{.name = "S05OwnerDisabled",
                                 .notes = {"docs/index.md"},
                                 .target = "docs",
                                 .directories = false,
                                 .expected = "unresolved"},
                      TargetCase{.name = "S06StrippedOwner",
                                 .notes = {"docs/index.md"},
                                 .target = "docs.md",
                                 .expected = "note docs/index.md"},
                      TargetCase{.name = "S07DecodedAttachment",
                                 .attachments = {"img/my photo.png"},
                                 .target = "my%20photo.png",
                                 .expected = "attachment img/my photo.png"},
                      TargetCase{.name = "S07DecodedBeforeLiteral",
                                 .attachments = {"a%20b.png", "a b.png"},
                                 .target = "a%20b.png",
                                 .expected = "attachment a b.png"},
                      TargetCase{.name = "S08Attachment",
                                 .attachments = {"img/my photo.png"},
                                 .target = "my photo.png",
                                 .fragment = "Intro",
                                 .expected = "attachment img/my photo.png"},
                      TargetCase{.name = "S08UndecodableEscapes",
                                 .attachments = {"%FF%FE.png"},
                                 .target = "%FF%FE.png",
                                 .expected = "attachment %FF%FE.png"},
                      TargetCase{.name = "S09IdLower",
                                 .notes = {"plan.md", "Plan.md"},
                                 .target = "PLAN",
                                 .expected = "ambiguous note Plan.md, note plan.md"},
                      TargetCase{.name = "S09ExactFirst",
                                 .notes = {"plan.md", "Plan.md"},
                                 .target = "plan",
                                 .expected = "note plan.md"},
                      // Probes are lower-cased as the keys were: fully, with the final
                      // sigma and multi-character mappings, never case-folded.
                      TargetCase{.name = "S09FinalSigma",
                                 .notes = {"ΟΔΟΣ.md"},
                                 .target = "οδος",
                                 .expected = "note ΟΔΟΣ.md"},
                      TargetCase{.name = "S09SigmaNotFolded",
                                 .notes = {"ΟΔΟΣ.md"},
                                 .target = "οδοσ",
                                 .expected = "unresolved"},
                      TargetCase{.name = "S09MultiCharLowering",
                                 .notes = {"İx.md"},
                                 .target = "İX",
                                 .expected = "note İx.md"},
                      TargetCase{.name = "S10StrippedIdLower",
                                 .notes = {"Notes.md"},
                                 .target = "NOTES.MD",
                                 .expected = "note Notes.md"},
                      TargetCase{.name = "S11SuffixLowerAsWritten",
                                 .notes = {"v/K.md.md", "v/k.md"},
                                 .target = "V/k.MD",
                                 .expected = "note v/K.md.md"},
                      TargetCase{.name = "S12StrippedSuffixLower",
                                 .notes = {"deep/A/X.md", "b/x.md"},
                                 .target = "DEEP/a/x",
                                 .expected = "note deep/A/X.md"},
                      TargetCase{.name = "S13OwnerLower",
                                 .notes = {"Docs/index.md"},
                                 .target = "docs",
                                 .expected = "note Docs/index.md"},
                      TargetCase{.name = "S13OwnerLowerDisabled",
                                 .notes = {"Docs/index.md"},
                                 .target = "docs",
                                 .directories = false,
                                 .expected = "unresolved"},
                      TargetCase{.name = "S14StrippedOwnerLower",
                                 .notes = {"Docs/index.md"},
                                 .target = "DOCS.md",
                                 .expected = "note Docs/index.md"},
                      TargetCase{.name = "S15DecodedAttachmentLower",
                                 .attachments = {"img/My Photo.png"},
                                 .target = "my%20photo.PNG",
                                 .expected = "attachment img/My Photo.png"},
                      TargetCase{.name = "S16AttachmentLower",
                                 .attachments = {"img/My Photo.png"},
                                 .target = "MY PHOTO.png",
                                 .expected = "attachment img/My Photo.png"},
                      TargetCase{
                          .name = "S16AmbiguousByPath",
                          .attachments = {"b/Pic.png", "a/pic.png", "A/PIC.png"},
                          .target = "PIC.PNG",
                          .expected = "ambiguous attachment A/PIC.png, attachment a/pic.png, "
                                      "attachment b/Pic.png"},
                      TargetCase{.name = "Nothing",
                                 .notes = {"plan.md"},
                                 .attachments = {"plan.png"},
                                 .target = "plans",
                                 .expected = "unresolved"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first lookup that finds anything ends resolution.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ResolveTarget,
    ::testing::Values(TargetCase{.name = "NoteBeforeOwner",
                                 .notes = {"docs.md", "docs/index.md"},
                                 .target = "docs",
                                 .expected = "note docs.md"},
                      TargetCase{.name = "NoteSuffixBeforeOwner",
                                 .notes = {"x/docs.md", "y/docs.md", "docs/index.md"},
                                 .target = "docs",
                                 .expected = "ambiguous note x/docs.md, note y/docs.md"},
                      TargetCase{.name = "AmbiguityBeforeAttachment",
                                 .notes = {"a/x.md", "b/x.md"},
                                 .attachments = {"x"},
                                 .target = "x",
                                 .expected = "ambiguous note a/x.md, note b/x.md"},
                      TargetCase{.name = "MissingFragmentBeforeLaterNote",
                                 .notes = {"plan.md", "sub/Plan.md#goals"},
                                 .target = "plan",
                                 .fragment = "goals",
                                 .expected = "missing-fragment plan.md"},
                      TargetCase{.name = "ExactAttachmentBeforeLowerId",
                                 .notes = {"PIC.md"},
                                 .attachments = {"pic"},
                                 .target = "pic",
                                 .expected = "attachment pic"}),
    [](const auto& info) { return std::string(info.param.name); });

// Traces: "notes/plan.md" from notes/a.md is read from the root, not from the source's folder;
// "notes/plan" finds nothing when the only note is deep/notes/plan.md, though the same row without
// the flag finds it by suffix; "Notes/Plan" still reaches notes/plan.md through the
// case-insensitive id step, which comes after the others; "a/b" matching A/b.md and a/B.md in that
// step is ambiguous.
INSTANTIATE_TEST_SUITE_P(AbsoluteLinks, ResolveTarget,
                         ::testing::Values(TargetCase{.name = "Id",
                                                      .notes = {"notes/plan.md"},
                                                      .target = "notes/plan",
                                                      .absolute_links = true,
                                                      .expected = "note notes/plan.md"},
                                           TargetCase{.name = "NoSlashTakesCascade",
                                                      .notes = {"notes/plan.md"},
                                                      .target = "plan",
                                                      .absolute_links = true,
                                                      .expected = "note notes/plan.md"},
                                           TargetCase{.name = "PathFromRootNotSource",
                                                      .notes = {"notes/plan.md", "notes/a.md"},
                                                      .target = "notes/plan.md",
                                                      .from = "notes/a.md",
                                                      .absolute_links = true,
                                                      .expected = "note notes/plan.md"},
                                           TargetCase{.name = "PathMissingFragmentIsFinal",
                                                      .notes = {"notes/plan.md"},
                                                      .target = "notes/plan.md",
                                                      .fragment = "nope",
                                                      .absolute_links = true,
                                                      .expected = "missing-fragment notes/plan.md"},
                                           TargetCase{.name = "IdInAnyCaseLast",
                                                      .notes = {"notes/plan.md"},
                                                      .target = "Notes/Plan",
                                                      .absolute_links = true,
                                                      .expected = "note notes/plan.md"},
                                           TargetCase{
                                               .name = "IdInAnyCaseAmbiguous",
                                               .notes = {"A/b.md", "a/B.md"},
                                               .target = "a/b",
                                               .absolute_links = true,
                                               .expected = "ambiguous note A/b.md, note a/B.md"},
                                           TargetCase{.name = "NoSuffixLookup",
                                                      .notes = {"deep/notes/plan.md"},
                                                      .target = "notes/plan",
                                                      .absolute_links = true,
                                                      .expected = "unresolved"},
                                           TargetCase{.name = "SuffixLookupWithout",
                                                      .notes = {"deep/notes/plan.md"},
                                                      .target = "notes/plan",
                                                      .expected = "note deep/notes/plan.md"}),
                         [](const auto& info) { return std::string(info.param.name); });

// NoteIx{1} is past the end of this one-note index, and resolve_target throws InvariantFailure for
// it.
TEST(ResolveTargetInvariants, SourceOutOfRange) {
  const BuildOutput out = build(TargetCase{.name = "x", .notes = {"a.md"}});
  EXPECT_THROW(resolve_target(out.workspace_index, "a", std::nullopt, NoteIx{1}, false),
               InvariantFailure);
  // The empty target is checked too, since that case answers with the source note itself.
  EXPECT_THROW(resolve_target(out.workspace_index, "", std::nullopt, NoteIx{1}, false),
               InvariantFailure);
}

}  // namespace
