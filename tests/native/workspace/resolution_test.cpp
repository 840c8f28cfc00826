#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workspace/percent_decode.hpp"
#include "workspace/resolution.hpp"

using namespace quenbrix::workspace;

namespace {

TEST(PercentDecode, Table) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"notes%20and%20ideas", "notes and ideas"},
        {"%e2%82%ac", "\u20ac"},
        {"%E2%82%AC", "\u20ac"},
        {"50%", "50%"},
        {"a%4", "a%4"},
        {"a%41", "aA"},
        {"%zz", "%zz"},
        {"%4g", "%4g"},
        {"a%20%FF", "a%20%FF"},
        {"a%20%C3%A9", "a \u00e9"},
        {"%00", std::string(1, '\0')},
        {"", ""},
        {"%%41", "%A"},
        {"%2541", "%41"},
        {"a%2Fb", "a/b"},
        {"Caf%C3%A9", "Caf\u00e9"},
        // An escape that spells only part of a character fails the whole text.
        {"%C3", "%C3"},
        {"%ED%A0%80", "%ED%A0%80"},
        {"plain", "plain"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(ResolutionRecord, EveryVariant) {
    ResolutionRecord note = make_resolution_record(Resolved{{TargetKind::Note, 2}}, "Plan", std::nullopt);
    EXPECT_EQ(note.kind, "note");
    EXPECT_EQ(note.index, 2u);
    EXPECT_EQ(note.status, "resolved");
    EXPECT_EQ(note.target, "Plan");
    EXPECT_FALSE(note.fragment.has_value());
    EXPECT_TRUE(note.candidates.empty());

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

    ResolutionRecord missing = make_resolution_record(MissingFragment{3}, "Plan", std::string_view("Goals"));
    EXPECT_EQ(missing.kind, "unresolved");
    EXPECT_EQ(missing.index, 3u);
    EXPECT_EQ(missing.target, "Plan");
    EXPECT_EQ(missing.fragment, std::string("Goals"));
    EXPECT_EQ(missing.status, "missing-fragment");
    EXPECT_TRUE(missing.candidates.empty());

    const std::uint64_t notes[] = {1, 4};
    ResolutionRecord amb = make_resolution_record(Ambiguous{TargetKind::Note, notes}, "plan", std::nullopt);
    EXPECT_EQ(amb.kind, "unresolved");
    EXPECT_FALSE(amb.index.has_value());
    EXPECT_EQ(amb.status, "ambiguous");
    using Pairs = std::vector<std::pair<std::string_view, std::uint64_t>>;
    EXPECT_EQ(amb.candidates, (Pairs{{"note", 1}, {"note", 4}}));

    const std::uint64_t attachments[] = {5, 0};
    ResolutionRecord amb_att =
        make_resolution_record(Ambiguous{TargetKind::Attachment, attachments}, "x.png", std::nullopt);
    EXPECT_EQ(amb_att.candidates, (Pairs{{"attachment", 5}, {"attachment", 0}}));
}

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
