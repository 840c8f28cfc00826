/*
 * Checks how make_resolution_record flattens each resolution variant into one record of kind,
 * index, status, target, fragment and candidates. It also checks that the record keeps its own
 * copies of the texts it was given. Resolved is the only variant whose kind names a target kind;
 * Unresolved, MissingFragment and Ambiguous all report kind "unresolved" and differ only in
 * status, index and candidates.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "module/resolution_record.hpp"

using namespace quenbrix::workspace;
using quenbrix::module::make_resolution_record;
using quenbrix::module::ResolutionRecord;

namespace {

// Only Resolved fills kind from its target kind ("note" or "attachment"); every other variant gets
// kind "unresolved", and its status tells which failure it was.
TEST(ResolutionRecord, EveryVariant) {
  ResolutionRecord note =
      make_resolution_record(Resolved{{TargetKind::Note, 2}}, "Plan", std::nullopt);
  EXPECT_EQ(note.kind, "note");
  EXPECT_EQ(note.index, 2u);
  EXPECT_EQ(note.status, "resolved");
  EXPECT_EQ(note.target, "Plan");
  EXPECT_FALSE(note.fragment.has_value());
  EXPECT_TRUE(note.candidates.empty());

  // An empty fragment is kept as a present empty string, not turned into no fragment as
  // std::nullopt would be.
  ResolutionRecord att =
      make_resolution_record(Resolved{{TargetKind::Attachment, 7}}, "a.png", std::string_view(""));
  EXPECT_EQ(att.kind, "attachment");
  EXPECT_EQ(att.index, 7u);
  EXPECT_EQ(att.fragment, std::string(""));

  ResolutionRecord none = make_resolution_record(Unresolved{}, "x", std::string_view("f"));
  EXPECT_EQ(none.kind, "unresolved");
  EXPECT_FALSE(none.index.has_value());
  EXPECT_EQ(none.status, "unresolved");
  EXPECT_EQ(none.fragment, std::string("f"));

  // MissingFragment keeps its index (3) though its kind is "unresolved": the target was found and
  // only the fragment failed.
  ResolutionRecord missing =
      make_resolution_record(MissingFragment{3}, "Plan", std::string_view("Goals"));
  EXPECT_EQ(missing.kind, "unresolved");
  EXPECT_EQ(missing.index, 3u);
  EXPECT_EQ(missing.target, "Plan");
  EXPECT_EQ(missing.fragment, std::string("Goals"));
  EXPECT_EQ(missing.status, "missing-fragment");
  EXPECT_TRUE(missing.candidates.empty());

  // Ambiguous carries no index; its candidates pair the target kind's name with each index in the
  // order given.
  const std::uint64_t notes[] = {1, 4};
  ResolutionRecord amb =
      make_resolution_record(Ambiguous{TargetKind::Note, notes}, "plan", std::nullopt);
  EXPECT_EQ(amb.kind, "unresolved");
  EXPECT_FALSE(amb.index.has_value());
  EXPECT_EQ(amb.status, "ambiguous");
  using Pairs = std::vector<std::pair<std::string_view, std::uint64_t>>;
  EXPECT_EQ(amb.candidates, (Pairs{{"note", 1}, {"note", 4}}));

  // The indices {5, 0} come back unsorted, so the candidates keep the input order.
  const std::uint64_t attachments[] = {5, 0};
  ResolutionRecord amb_att =
      make_resolution_record(Ambiguous{TargetKind::Attachment, attachments}, "x.png", std::nullopt);
  EXPECT_EQ(amb_att.candidates, (Pairs{{"attachment", 5}, {"attachment", 0}}));
}

// The target and fragment are changed after the call, and the record still holds the old values,
// so it stores copies rather than views into the caller's strings.
TEST(ResolutionRecord, OwnsItsTexts) {
  std::string target = "Plan";
  std::string fragment = "Goals";
  ResolutionRecord r = make_resolution_record(Unresolved{}, target, std::string_view(fragment));
  target.assign("changed");
  fragment.assign("changed");
  EXPECT_EQ(r.target, "Plan");
  EXPECT_EQ(r.fragment, std::string("Goals"));
}

}  // namespace
