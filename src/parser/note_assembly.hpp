// Assembly of a note's facts from its parts: section ends and unique slugs
// of the headings, the title, tags, links, block ids and footnotes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/front_matter.hpp"
#include "parser/line_index.hpp"
#include "parser/markdown_walk.hpp"
#include "parser/math_mask.hpp"
#include "parser/parser.hpp"
#include "platform/text_map.hpp"

namespace quenbrix::parser {

// The end line of each heading: the line of the next heading of the same or
// a higher level (smaller number), or `line_count`; always past the
// heading's own line, also when the next heading shares that line.
std::vector<std::uint64_t> section_end_lines(const std::vector<HeadingCandidate>& headings,
                                             std::uint64_t line_count);

// The slugs given to a note's headings so far and, per base slug, the next
// "-N" suffix worth trying: slugs are never given back, so every smaller
// suffix of that base is taken already. Heading texts come from the note:
// both are seeded, flat maps.
struct TakenSlugs {
  platform::TextSet slugs;
  platform::TextMap<std::uint64_t> next_suffix;
};

// The slug of `text`, made unique against `taken` by the first free suffix
// of "-1", "-2", ..., and added to it. Each taken slug is probed at most
// once per base, so a note's slugs cost linear time.
std::string unique_heading_slug(std::string_view text, TakenSlugs& taken);

// The facts of a note from its line index, front matter, masked text and the
// walk that supplied the heading and link candidates.
NoteFacts assemble_note(std::string_view source, const LineIndex& index,
                        std::optional<FrontMatter> front, const MaskedSource& masked,
                        MarkdownScan facts);

}  // namespace quenbrix::parser
