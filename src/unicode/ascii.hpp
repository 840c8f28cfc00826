// ASCII classification of single bytes, shared by every folder that scans
// text byte by byte, and comparison that ignores ASCII letter case. A byte of
// 0x80 or above is never a letter, digit or punctuation here.
#pragma once

#include <cstddef>
#include <string_view>

namespace quenbrix::unicode {

constexpr bool is_ascii_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
// The ASCII punctuation characters: !"#$%&'()*+,-./:;<=>?@[\]^_`{|}~
constexpr bool is_ascii_punct(char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}
constexpr char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
// Same byte length and equal bytes once A-Z are mapped to a-z.
constexpr bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace quenbrix::unicode
