// parse_note and tag_positions end to end, with the Markdown engine.
#include <gtest/gtest.h>

#include <string>

#include "parser/parser.hpp"

namespace qp = quenbrix::parser;
using Strings = std::vector<std::string>;
using Opt = std::optional<std::string>;

namespace {

// Each helper runs the full parse and keeps one list. Links are written as "kind:target".
Strings tags_of(const std::string& text) { return qp::parse_note(text).tags; }

Strings links_of(const std::string& text) {
  Strings out;
  for (const auto& l : qp::parse_note(text).links) out.push_back(l.kind + ":" + l.target);
  return out;
}

Strings headings_of(const std::string& text) {
  Strings out;
  for (const auto& h : qp::parse_note(text).headings) out.push_back(h.text);
  return out;
}

struct TagCase {
  std::string source;
  std::vector<qp::TagPosition> tags;
};

class NoteTags : public ::testing::TestWithParam<TagCase> {};

// tag_positions must find the same labels, in the same order, as parse_note's tags.
TEST_P(NoteTags, TagPositionsAgreeWithParseNote) {
  const TagCase& c = GetParam();
  EXPECT_EQ(qp::tag_positions(c.source), c.tags) << c.source;
  Strings labels;
  for (const auto& t : c.tags) labels.push_back(t.label);
  EXPECT_EQ(tags_of(c.source), labels) << c.source;
}

// Code spans, front matter, fenced code and math hide tags. The text between "$5" and "$6" counts
// as math here, so "#x" is hidden. Offsets are code points in the source: in "`x`#tag", the label
// starts at 4. A tag inside a heading still counts. A "#" inside link targets does not.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteTags,
    ::testing::Values(TagCase{"`x`#tag", {{"tag", 4}}}, TagCase{"`#x` #y", {{"y", 6}}},
                      TagCase{"---\ntags: #x\n---\n#y", {{"y", 18}}},
                      TagCase{"costs $5 #x and $6", {}}, TagCase{"$$\n#x\n$$", {}},
                      TagCase{"```\n#x\n```\n#z", {{"z", 12}}},
                      TagCase{"# Title #tag", {{"tag", 9}}}, TagCase{"[[#Sec]] [x](#frag)", {}},
                      TagCase{"#caf\xC3\xA9", {{"caf", 1}}}));

TEST(ParseNote, EmptyTextHasNoFacts) {
  const qp::NoteFacts f = qp::parse_note("");
  EXPECT_TRUE(f.tags.empty() && f.links.empty() && f.headings.empty() && f.block_ids.empty() &&
              f.footnotes.empty());
  EXPECT_FALSE(f.front_matter || f.title);
}

// A Heading holds level, text, slug, start line and end line. A section ends at the next heading
// of the same or a higher level, or at the text's end. A repeated slug gets "-1", and "A-1" then
// becomes "a-1-1" because "a-1" is taken. The title is the first level-1 heading, setext ones
// included. A bare "#" gives an empty title.
TEST(ParseNote, HeadingsSectionsSlugsAndTitle) {
  const qp::NoteFacts f = qp::parse_note("# A\n### B\n## C\n# A\n# A-1");
  ASSERT_EQ(f.headings.size(), 5u);
  EXPECT_EQ(f.headings[0], (qp::Heading{1, "A", "a", 0, 3}));
  EXPECT_EQ(f.headings[1], (qp::Heading{3, "B", "b", 1, 2}));
  EXPECT_EQ(f.headings[2], (qp::Heading{2, "C", "c", 2, 3}));
  EXPECT_EQ(f.headings[3], (qp::Heading{1, "A", "a-1", 3, 4}));
  EXPECT_EQ(f.headings[4], (qp::Heading{1, "A-1", "a-1-1", 4, 5}));
  EXPECT_EQ(f.title, Opt("A"));

  EXPECT_EQ(qp::parse_note("Title\n===\n# Other").title, Opt("Title"));
  EXPECT_EQ(qp::parse_note("## Sub").title, std::nullopt);
  EXPECT_EQ(qp::parse_note("## Sub\n#").title, Opt(""));
}

// Display math hides headings and links across lines. Inline math hides only what lies between its
// dollars.
TEST(ParseNote, DisplayMathHidesHeadingsAndLinks) {
  EXPECT_EQ(headings_of("$$\n# Inside\n$$\n# Out"), (Strings{"Out"}));
  EXPECT_EQ(links_of("$$\n[a](b)\n$$ [c](d)"), (Strings{"md:d"}));
  EXPECT_EQ(links_of("$x$ [a](b)"), (Strings{"md:b"}));
  EXPECT_EQ(links_of("$[a](b)$"), Strings{});
  // "$$" only inside code still takes the second walk, with the same result.
  const std::string plain = "# H\n[a](b) [[c]]\n`x`";
  const std::string with_dollars = "# H\n[a](b) [[c]]\n`$$`";
  const qp::NoteFacts p = qp::parse_note(plain);
  const qp::NoteFacts d = qp::parse_note(with_dollars);
  EXPECT_EQ(p.headings, d.headings);
  EXPECT_EQ(p.links, d.links);
}

// "[[a]](b)" gives a wiki link and an md link, both at byte 0, with the wiki link first. The md
// link's raw text is the whole "[[a]](b)" and its alias is "[a]". Code spans, fences and front
// matter hide links, and scheme URLs are dropped.
TEST(ParseNote, LinksInOffsetOrderWithExclusions) {
  EXPECT_EQ(links_of("[x](y) [[a]] ![[b]]"), (Strings{"md:y", "wiki:a", "embed:b"}));
  const qp::NoteFacts f = qp::parse_note("[[a]](b)");
  ASSERT_EQ(f.links.size(), 2u);
  EXPECT_EQ(f.links[0].kind, "wiki");
  EXPECT_EQ(f.links[1], (qp::NoteLink{"[[a]](b)", "md", "b", std::nullopt, Opt("[a]"), {1, 1, 0}}));
  EXPECT_EQ(links_of("`[[a]]` [[b]]\n```\n[[c]] [d](e)\n```\n---"), (Strings{"wiki:b"}));
  EXPECT_EQ(links_of("---\nx: [[a]] [b](c)\n---\n[[d]]"), (Strings{"wiki:d"}));
  EXPECT_EQ(links_of("[t](mailto:x) [t](C:/x) [t](//h/x) [t](1a:b)"), (Strings{"md:1a:b"}));
}

TEST(ParseNote, BlockIdsAndFootnotesReadTheMaskedText) {
  const qp::NoteFacts f = qp::parse_note("[^1]: see `f()` here ^blk\n```\nx ^no\n```\n$a ^m$");
  ASSERT_EQ(f.footnotes.size(), 1u);
  EXPECT_EQ(f.footnotes[0].body, "see       here ^blk");
  ASSERT_EQ(f.block_ids.size(), 1u);
  EXPECT_EQ(f.block_ids[0].anchor, "blk");
  EXPECT_EQ(f.block_ids[0].position, (qp::SourcePosition{1, 23, 22}));
}

TEST(ParseNote, FrontMatterTheEngineReadsAsMarkdownKeepsItsHeadingsOnly) {
  // A blank line after the opening "---" makes no metadata block for the
  // engine, so the heading inside counts; tags, links, block ids and
  // footnotes inside the front matter do not.
  const std::string src = "---\n\n# H #t [[a]] [b](c) ^x\n[^n]: y\n---\nz [[d]]";
  const qp::NoteFacts f = qp::parse_note(src);
  EXPECT_EQ(f.front_matter, Opt("\n# H #t [[a]] [b](c) ^x\n[^n]: y"));
  EXPECT_EQ(headings_of(src), (Strings{"H #t [[a]] [b](c) ^x"}));
  EXPECT_EQ(f.title, Opt("H #t [[a]] [b](c) ^x"));
  EXPECT_EQ(links_of(src), (Strings{"wiki:d"}));
  EXPECT_TRUE(f.tags.empty() && f.block_ids.empty() && f.footnotes.empty());
}

// Without the blank line, the engine sees the block as front matter, so "# H" is no heading.
// front_matter holds the body without its "---" lines.
TEST(ParseNote, FrontMatterBodyIsKeptAndExcluded) {
  EXPECT_EQ(headings_of("---\n# H\n---\n"), Strings{});
  const qp::NoteFacts f = qp::parse_note("---\nk: v\n---\nbody #t");
  EXPECT_EQ(f.front_matter, Opt("k: v"));
  EXPECT_EQ(f.tags, (Strings{"t"}));
}

}  // namespace
