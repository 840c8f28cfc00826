// Literal search: find a literal query in many texts, case-insensitively by
// Unicode simple case folding (with i, I, U+0130 and U+0131 as one letter), at
// most one match per line: the leftmost one that starts in it.
//
// This is the native core; it knows nothing of Python. A query is compiled
// once into a LiteralQuery, which any number of threads may then share to
// search texts with search_text_lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expected.hpp"
#include "search/query.hpp"

namespace quenbrix::search {

// One match. Lines end at "\n" only ("\r" is an ordinary character of its
// line); characters are Unicode scalar values, so `column` and `char_offset`
// agree with Python string indices; `line_start` and `line_end` are byte
// offsets into the text's UTF-8 form (`line_end` is the "\n" ending the line
// or the text's length).
struct SearchMatch {
  std::uint64_t text_index;
  std::uint64_t line;         // from 1
  std::uint64_t column;       // from 1, characters from the line start
  std::uint64_t char_offset;  // from 0, characters from the text start
  std::uint64_t line_start;
  std::uint64_t line_end;

  friend bool operator==(const SearchMatch&, const SearchMatch&) = default;
};

// Largest compiled form of a query, in bytes (see LiteralQuery::compiled_size).
inline constexpr std::size_t kCompiledSizeLimit = 10485760;

// Compiles `query` (valid UTF-8). A query whose compiled form would exceed
// kCompiledSizeLimit fails with the engine's text
// "Compiled regex exceeds size limit of 10485760 bytes.".
platform::Expected<LiteralQuery, std::string> compile_literal_query(std::string_view query);

// Appends the matches of one text (valid UTF-8), in order of position, to
// `out`. The empty query matches at the start of every line (an empty text
// and the empty line after a final "\n" included); a query holding "\n"
// matches nothing. Runs in time linear in the text's length.
void search_text_lines(std::string_view text, std::uint64_t text_index, const LiteralQuery& query,
                       std::vector<SearchMatch>& out);

}  // namespace quenbrix::search
