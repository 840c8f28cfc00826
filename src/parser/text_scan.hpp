// Small byte-level helpers shared by the parser's scans: two-byte substring
// search, Unicode White_Space trimming, code-point and line-feed counting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quenbrix::parser {

inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Offset of the first `needle` (one or more bytes) in text[from, to), or
// kNotFound. The needle must lie wholly inside the window.
std::size_t find_in(std::string_view text, std::string_view needle, std::size_t from,
                    std::size_t to);
inline std::size_t find_in(std::string_view text, std::string_view needle, std::size_t from) {
  return find_in(text, needle, from, text.size());
}

// Offset of the first byte `c` in text[from, to), or kNotFound.
std::size_t find_byte(std::string_view text, char c, std::size_t from, std::size_t to);
inline std::size_t find_byte(std::string_view text, char c, std::size_t from) {
  return find_byte(text, c, from, text.size());
}

// Number of code points in `text` (bytes outside 0x80-0xBF).
std::size_t count_code_points(std::string_view text);

// The number of line feeds of a text and whether all its bytes are ASCII,
// found together in one pass over it, sixteen bytes at a time.
struct LineFeeds {
  std::size_t count = 0;
  bool ascii = true;
};
LineFeeds count_line_feeds(std::string_view text);

// Overwrites the n bytes at `p` with spaces, except every "\n".
void blank_keeping_line_feeds(char* p, std::size_t n);
// The same for n < 16 where the sixteen bytes at `p` may be read and
// written: the bytes past the first n are written back as they were.
void blank_short_keeping_line_feeds(char* p, std::size_t n);

// Writes the offset just after every "\n" of `text`, in order, to `out`,
// which must have room for all of them; returns the number written.
std::size_t list_line_feed_ends(std::string_view text, std::uint64_t* out);

// Trims Unicode White_Space (U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) from both ends or
// the end only. `text` must be valid UTF-8.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);

}  // namespace quenbrix::parser
