// parse_note and tag_positions over generated notes (run under the
// sanitizers too): no failure, tags agree, every position names the
// character its record says.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "parser/line_index.hpp"
#include "parser/parser.hpp"

namespace qp = quenbrix::parser;

namespace {

// Pieces are drawn at random and joined. They cover headings, links, escapes, code, math, mixed
// line endings, multi-byte characters and lone punctuation, so constructs are often cut or
// overlap.
const char* const kFragments[] = {
    "# H\n",
    "## a ##\n",
    "# a\r# b\r## c\n",
    "T\n===\n",
    "T\n---\n",
    "> # q\n",
    "> a\n> ===\n",
    "[[a]]",
    "[[a#b|c]]",
    "![[i.png]]",
    "\\[[a]]",
    "\\\\![[a]]",
    "[[a\n]]",
    "[t](u.md#f)",
    "[t](http://x)",
    "[![i](i.png)](p)",
    "#tag ",
    "a#b",
    " ^id\n",
    "\n[^n]: b\n",
    "`c #x`",
    "```\n#y\n```\n",
    "    code\n",
    "$x$",
    "$$\n# m\n$$\n",
    "$$",
    "$",
    "\\$",
    "\r",
    "\r\n",
    "\n",
    "\n\n",
    " ",
    "\t",
    "\xC3\xA9",
    "\xE6\x97\xA5",
    "\xF0\x9F\x98\x80",
    "*e*",
    "- [ ] i\n",
    "| a |\n|---|\n| b |\n",
    "<div>\n#z\n</div>\n",
    "&amp;",
    "[r]: /u\n",
    "[r]",
    "---\n",
    "...\n",
    "[",
    "]",
    "(",
    ")",
    "!",
    "^",
    "#",
    "\\",
    "`",
    "~~~\n",
    "* ",
    "1. ",
    "<",
    ">",
};

// About one note in five opens with front matter that holds a tag and a wiki link. Each note then
// has 0 to 39 random pieces.
std::string random_note(std::mt19937& rng) {
  std::string out;
  if (rng() % 5 == 0) out = "---\nk: #fm [[fm]]\n---\n";
  const std::size_t n = rng() % 40;
  for (std::size_t i = 0; i < n; ++i) out += kFragments[rng() % std::size(kFragments)];
  return out;
}

TEST(RandomNotes, FactsAreConsistentWithTheSource) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 1500; ++round) {
    const std::string text = random_note(rng);
    // On failure, this prints the generated note.
    SCOPED_TRACE(text);
    const qp::NoteFacts facts = qp::parse_note(text);
    const qp::LineIndex index = qp::build_line_index(text);
    // This starts at the byte where the line starts and moves p.column - 1 code points, skipping
    // continuation bytes. It then checks that position_at maps that byte back to p, so each
    // reported position names a real character boundary.
    auto byte_at = [&](const qp::SourcePosition& p) {
      // The byte offset whose position_at is p.
      std::uint64_t b = index.line_start(p.line - 1);
      for (std::uint64_t c = 1; c < p.column; ++c) {
        ++b;
        while (b < text.size() && (static_cast<unsigned char>(text[b]) & 0xC0) == 0x80) ++b;
      }
      EXPECT_EQ(qp::position_at(index, text, b), p);
      return b;
    };

    const std::vector<qp::TagPosition> tags = qp::tag_positions(text);
    ASSERT_EQ(tags.size(), facts.tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(tags[i].label, facts.tags[i]);

    // Each link's raw text must appear in the source at its position, starting with "!" for embeds
    // and "[" otherwise. The links' bytes must never decrease.
    std::uint64_t previous = 0;
    for (const qp::NoteLink& l : facts.links) {
      const std::uint64_t b = byte_at(l.position);
      EXPECT_EQ(text.compare(b, l.raw.size(), l.raw), 0);
      EXPECT_EQ(text[b], l.kind == "embed" ? '!' : '[');
      EXPECT_GE(b, previous);
      previous = b;
    }
    // Each heading's section holds at least its own line and ends within the text.
    for (const qp::Heading& h : facts.headings) {
      EXPECT_LT(h.start_line, h.end_line);
      EXPECT_LE(h.end_line, index.line_count());
    }
    // The position is that of the anchor's first character, so the byte before it must be "^".
    for (const qp::BlockId& id : facts.block_ids) {
      const std::uint64_t b = byte_at(id.position);
      EXPECT_EQ(text[b - 1], '^');
      EXPECT_EQ(text.compare(b, id.anchor.size(), id.anchor), 0);
    }
    // Footnotes sit at column 1, and byte_at checks that the position maps back to itself.
    for (const qp::Footnote& f : facts.footnotes) {
      EXPECT_EQ(f.position.column, 1u);
      byte_at(f.position);
    }
  }
}

}  // namespace
