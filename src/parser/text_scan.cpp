#include "parser/text_scan.hpp"

#include <cstring>

#include "unicode/unicode.hpp"

namespace quenbrix::parser {

std::size_t find_in(std::string_view text, std::string_view needle, std::size_t from,
                    std::size_t to) {
  if (to > text.size()) to = text.size();
  if (from >= to || to - from < needle.size() || needle.empty()) return kNotFound;
  if (needle.size() > 2) {
    const void* hit = ::memmem(text.data() + from, to - from, needle.data(), needle.size());
    if (hit == nullptr) return kNotFound;
    return static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
  }
  // Short needles: memchr for the first byte, then a check of the rest; this
  // beats a general substring search on the two-byte markers the scans use.
  const std::size_t last = to - needle.size();  // last possible start
  std::size_t p = from;
  while (p <= last) {
    p = find_byte(text, needle[0], p, last + 1);
    if (p == kNotFound) return kNotFound;
    if (needle.size() == 1 || text[p + 1] == needle[1]) return p;
    ++p;
  }
  return kNotFound;
}

std::size_t find_byte(std::string_view text, char c, std::size_t from, std::size_t to) {
  if (to > text.size()) to = text.size();
  if (from >= to) return kNotFound;
  const void* hit = std::memchr(text.data() + from, static_cast<unsigned char>(c), to - from);
  if (hit == nullptr) return kNotFound;
  return static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

std::size_t count_code_points(std::string_view text) {
  // Written so that the compiler vectorises it.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t continuation = 0;
  for (std::size_t i = 0; i < text.size(); ++i) continuation += (p[i] & 0xC0) == 0x80;
  return text.size() - continuation;
}

namespace {

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

}  // namespace

std::string_view trim_white_space_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && unicode::is_utf8_continuation(text[start])) --start;
    std::size_t pos = start;
    if (!is_white_space(unicode::decode_utf8(text, pos))) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!is_white_space(unicode::decode_utf8(text, next))) break;
    start = next;
  }
  return trim_white_space_end(text.substr(start));
}

}  // namespace quenbrix::parser
