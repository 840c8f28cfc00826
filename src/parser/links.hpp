// Link extraction: wiki links and embeds by a byte scan of the source, "md"
// links from the walk's inline-link candidates, and their common order.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/byte_ranges.hpp"
#include "parser/line_index.hpp"
#include "parser/markdown_walk.hpp"
#include "parser/parser.hpp"

namespace quenbrix::parser {

// A link with its start byte offset, the sort key of the link order.
using KeyedLink = std::pair<std::uint64_t, NoteLink>;

// "[[inner]]" and "![[inner]]" on one line of the source, in scan order.
// Escaped links (an odd run of backslashes before them) and links that start
// in an excluded range are dropped.
std::vector<KeyedLink> scan_wiki_links(std::string_view source, const ExcludedRanges& excluded,
                                       const LineIndex& index);

// The "md" link of one inline-link candidate, or nothing when it starts in
// an excluded range or its url has a scheme or begins with "//".
std::optional<KeyedLink> md_link_from_candidate(const LinkCandidate& candidate,
                                                std::string_view source,
                                                const ExcludedRanges& excluded,
                                                const LineIndex& index);

// The same, taking positions from a cursor shared by a run of candidates.
std::optional<KeyedLink> md_link_from_candidate(const LinkCandidate& candidate,
                                                std::string_view source,
                                                const ExcludedRanges& excluded,
                                                PositionCursor& positions);

// Stable sort by start offset (so wiki/embed links, concatenated first, stay
// ahead of md links at the same offset); drops the keys.
std::vector<NoteLink> sort_links_by_offset(std::vector<KeyedLink> links);

// Whether `url` begins with a URL scheme: an ASCII letter, then ASCII
// letters, digits, "+", "-" or ".", then ":".
bool has_url_scheme(std::string_view url);

// Whether an inline link to `url` can be an "md" link of the note: its url
// has no scheme and does not begin with "//".
bool may_name_note(std::string_view url);

}  // namespace quenbrix::parser
