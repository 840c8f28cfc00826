// Searches for one byte where most searches end within a short line.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenbrix::markdown::detail {

// The position of the first `c` in s[p, n), or n. The lines of notes are
// short, and there a call to memchr costs more than the search itself: the
// first 64 bytes are searched inline, 16 at a time, and only a longer
// search goes on with memchr. Nothing at or after s[n] is read.
inline std::size_t find_byte(const char* s, std::size_t p, std::size_t n, char c) {
#if defined(__SSE2__)
  const __m128i cv = _mm_set1_epi8(c);
  for (int k = 0; k < 4 && n - p >= 16; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
    if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, cv)))
      return p + unsigned(__builtin_ctz(unsigned(mask)));
    p += 16;
  }
  if (n - p < 16) {
    while (p < n && s[p] != c) ++p;
    return p;
  }
#endif
  const void* hit = p < n ? std::memchr(s + p, c, n - p) : nullptr;
  return hit != nullptr ? std::size_t(static_cast<const char*>(hit) - s) : n;
}

}  // namespace quenbrix::markdown::detail
