#include "parser/text_scan.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Sixteen bytes as one vector value (GCC and Clang vector extensions: SSE2
// on x86-64, NEON on ARM, plain code elsewhere). Lane-wise `==` gives 0 or
// -1 per lane.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

Bytes16 load16(const char* p) {
  Bytes16 x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// Over the first `blocks` sixteen-byte blocks at `p`, the number of lanes
// that `test` (0 or -1 per lane of a block) marks. Each lane counts in one
// byte, added into the total before it could pass 255.
template <class Test>
std::size_t count_marked_lanes(const char* p, std::size_t blocks, Test test) {
  std::size_t total = 0;
  for (std::size_t done = 0; done < blocks;) {
    const std::size_t run = std::min<std::size_t>(blocks - done, 255);
    Bytes16 counts = {};
    for (const std::size_t stop = done + run; done < stop; ++done) {
      counts -= test(load16(p + 16 * done));
    }
    for (int k = 0; k < 16; ++k) total += counts[k];
  }
  return total;
}

}  // namespace

std::size_t count_code_points(std::string_view text) {
  const char* p = text.data();
  const std::size_t blocks = text.size() / 16;
  std::size_t continuation = count_marked_lanes(
      p, blocks, [](Bytes16 x) { return reinterpret_cast<Bytes16>((x & 0xC0) == 0x80); });
  for (std::size_t i = 16 * blocks; i < text.size(); ++i) {
    continuation += unicode::is_utf8_continuation(p[i]);
  }
  return text.size() - continuation;
}

LineFeeds count_line_feeds(std::string_view text) {
  const char* p = text.data();
  const std::size_t blocks = text.size() / 16;
  Bytes16 all = {};  // every byte or-ed together: bit 7 tells of non-ASCII
  std::size_t line_feeds = count_marked_lanes(p, blocks, [&all](Bytes16 x) {
    all |= x;
    return reinterpret_cast<Bytes16>(x == '\n');
  });
  unsigned char any = 0;
  for (int k = 0; k < 16; ++k) any |= all[k];
  for (std::size_t i = 16 * blocks; i < text.size(); ++i) {
    line_feeds += p[i] == '\n';
    any |= static_cast<unsigned char>(p[i]);
  }
  return LineFeeds{line_feeds, (any & 0x80) == 0};
}

void blank_keeping_line_feeds(char* p, std::size_t n) {
  // A space, or "\n" where the lane holds one: ' ' ^ ('\n' ^ ' ') is '\n'.
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const Bytes16 x = load16(p + i);
    const Bytes16 out = ' ' ^ (reinterpret_cast<Bytes16>(x == '\n') & ('\n' ^ ' '));
    std::memcpy(p + i, &out, sizeof out);
  }
  for (; i < n; ++i) p[i] = p[i] == '\n' ? '\n' : ' ';
}

void blank_short_keeping_line_feeds(char* p, std::size_t n) {
  // The sixteen bytes are read, the first n blanked, and all sixteen written
  // back: no loop whose length varies from one short range to the next.
  static constexpr Bytes16 kLane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const Bytes16 x = load16(p);
  const Bytes16 blank = ' ' ^ (reinterpret_cast<Bytes16>(x == '\n') & ('\n' ^ ' '));
  const auto inside = reinterpret_cast<Bytes16>(kLane < static_cast<unsigned char>(n));
  const Bytes16 out = (blank & inside) | (x & ~inside);
  std::memcpy(p, &out, sizeof out);
}

std::size_t list_line_feed_ends(std::string_view text, std::uint64_t* out) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixty-four bytes are tested at once and their line feeds listed from one
  // bit mask: the loop over a mask ends at a count of line feeds that cannot
  // be predicted, and a block of four times the size makes that once where
  // sixteen-byte blocks made it four times.
  const __m128i line_feed = _mm_set1_epi8('\n');
  const auto feeds16 = [&](std::size_t at) -> std::uint64_t {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, line_feed)));
  };
  for (; i + 64 <= n; i += 64) {
    std::uint64_t mask =
        feeds16(i) | feeds16(i + 16) << 16 | feeds16(i + 32) << 32 | feeds16(i + 48) << 48;
    while (mask != 0) {
      out[count++] = i + static_cast<unsigned>(__builtin_ctzll(mask)) + 1;
      mask &= mask - 1;
    }
  }
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, line_feed)));
    while (mask != 0) {
      out[count++] = i + static_cast<unsigned>(__builtin_ctz(mask)) + 1;
      mask &= mask - 1;
    }
  }
#endif
  for (std::size_t nl = find_byte(text, '\n', i); nl != kNotFound;
       nl = find_byte(text, '\n', nl + 1)) {
    out[count++] = nl + 1;
  }
  return count;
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
