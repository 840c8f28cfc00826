// UTF-8 decoding and encoding of single code points.
#include "unicode/unicode.hpp"

namespace quenbrix::unicode {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace

char32_t decode_utf8(std::string_view text, std::size_t& pos) {
  if (pos >= text.size()) return kReplacement;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  const std::size_t left = text.size() - pos;
  const unsigned char b0 = p[0];
  if (b0 < 0x80) {
    pos += 1;
    return b0;
  }
  // Callers pass valid UTF-8, but a malformed sequence must never read past
  // the end: it yields U+FFFD and consumes one byte.
  if (b0 >= 0xC2 && b0 < 0xE0 && left >= 2 && continuation(p[1])) {
    pos += 2;
    return (char32_t{b0 & 0x1Fu} << 6) | (p[1] & 0x3Fu);
  }
  if (b0 >= 0xE0 && b0 < 0xF0 && left >= 3 && continuation(p[1]) && continuation(p[2])) {
    const char32_t cp =
        (char32_t{b0 & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
    if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
      pos += 3;
      return cp;
    }
  }
  if (b0 >= 0xF0 && b0 < 0xF5 && left >= 4 && continuation(p[1]) && continuation(p[2]) &&
      continuation(p[3])) {
    const char32_t cp = (char32_t{b0 & 0x07u} << 18) | (char32_t{p[1] & 0x3Fu} << 12) |
                        (char32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu);
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      pos += 4;
      return cp;
    }
  }
  pos += 1;
  return kReplacement;
}

std::size_t encode_utf8(char32_t cp, char* out) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

void encode_utf8(std::string& out, char32_t cp) {
  char buf[4];
  const std::size_t n = encode_utf8(cp, buf);
  // Byte by byte: the length is at most 4, which a bulk append's inlined copy
  // cannot see, and the compiler then warns of an over-read.
  for (std::size_t i = 0; i < n && i < sizeof buf; ++i) out.push_back(buf[i]);
}

}  // namespace quenbrix::unicode
