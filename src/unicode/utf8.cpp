// UTF-8 decoding and encoding of single code points, and encoding of whole
// texts.
#include "unicode/unicode.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Writes 16 code points as 16 bytes when all of them are ASCII; otherwise
// returns false, having written bytes that the caller overwrites.
bool copy_ascii_block(const std::uint32_t* in, char* out) {
#if defined(__SSE2__)
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
  const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
  const __m128i high = _mm_and_si128(any, _mm_set1_epi32(~0x7F));
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(high, _mm_setzero_si128())) != 0xFFFF) return false;
  // Every lane is below 0x80, so the saturating packs keep each value.
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  return true;
#else
  std::uint32_t any = 0;
  for (std::size_t k = 0; k < 16; ++k) any |= in[k];
  if (any >= 0x80) return false;
  for (std::size_t k = 0; k < 16; ++k) out[k] = static_cast<char>(in[k]);
  return true;
#endif
}

}  // namespace

std::optional<std::size_t> encode_utf8_text(std::span<const std::uint32_t> code_points, char* out) {
  // Blocks of sixteen: an all-ASCII block is tested and narrowed at once.
  constexpr std::size_t kBlock = 16;
  const std::uint32_t* in = code_points.data();
  const std::size_t n = code_points.size();
  char* o = out;
  std::size_t i = 0;
  while (i < n) {
    std::size_t end = n;
    if (n - i >= kBlock) {
      if (copy_ascii_block(in + i, o)) {
        i += kBlock;
        o += kBlock;
        continue;
      }
      end = i + kBlock;
    }
    // A block holding other code points (or the tail), one at a time.
    for (; i < end; ++i) {
      const std::uint32_t cp = in[i];
      if (cp < 0x80) {
        *o++ = static_cast<char>(cp);
      } else if (cp < 0x800) {
        o[0] = static_cast<char>(0xC0 | (cp >> 6));
        o[1] = static_cast<char>(0x80 | (cp & 0x3F));
        o += 2;
      } else if (cp < 0x10000) {
        if (cp >= 0xD800 && cp <= 0xDFFF) return std::nullopt;
        o[0] = static_cast<char>(0xE0 | (cp >> 12));
        o[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        o[2] = static_cast<char>(0x80 | (cp & 0x3F));
        o += 3;
      } else {
        if (cp > 0x10FFFF) return std::nullopt;
        o[0] = static_cast<char>(0xF0 | (cp >> 18));
        o[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        o[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        o[3] = static_cast<char>(0x80 | (cp & 0x3F));
        o += 4;
      }
    }
  }
  return static_cast<std::size_t>(o - out);
}

void encode_utf8(std::string& out, char32_t cp) {
  char buf[4];
  const std::size_t n = encode_utf8(cp, buf);
  // Byte by byte: the length is at most 4, which a bulk append's inlined copy
  // cannot see, and the compiler then warns of an over-read.
  for (std::size_t i = 0; i < n && i < sizeof buf; ++i) out.push_back(buf[i]);
}

}  // namespace quenbrix::unicode
