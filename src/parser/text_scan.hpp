// Small byte-level helpers shared by the parser's scans: two-byte substring
// search, Unicode White_Space trimming and code-point counting.
#pragma once

#include <cstddef>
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

// Trims Unicode White_Space (U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) from both ends or
// the end only. `text` must be valid UTF-8.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);

}  // namespace quenbrix::parser
