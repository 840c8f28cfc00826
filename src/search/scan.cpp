// Fingerprint scan and byte counts, with AVX2 and SSSE3 forms selected at run
// time. The vector forms are compiled with per-function target attributes, so
// the rest of the build needs no special flags.
#include "search/scan.hpp"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Only on x86 targets are the AVX2 and SSSE3 forms and the CPU check compiled; on other targets
// every entry point falls through to the portable loop.
#define QB_SEARCH_X86 1
#endif

namespace quenbrix::search {

// Registers one string of `width` bytes under a bucket. For each byte index k it sets the bucket's
// bit in the entries for that byte's low and high nibble, and writes both 16-entry copies so the
// AVX2 per-lane shuffle sees the same table. Only the bucket number modulo 8 is used, and adding a
// string only ever sets bits.
void Fingerprint::add(const std::uint8_t* bytes, unsigned bucket) {
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << (bucket & 7u));
  for (unsigned k = 0; k < width; ++k) {
    lo[k][bytes[k] & 0x0F] |= bit;
    lo[k][16 + (bytes[k] & 0x0F)] |= bit;
    hi[k][bytes[k] >> 4] |= bit;
    hi[k][16 + (bytes[k] >> 4)] |= bit;
  }
}

// Starts from all eight bucket bits and ANDs in both nibble lookups of each byte. A bucket
// survives when each nibble at each index was registered in it, possibly by different strings,
// which is why candidates are a superset. For example, "a" (0x61) and "r" (0x72) in one bucket
// also accept "b" (0x62), with high nibble 6 from "a" and low nibble 2 from "r".
bool Fingerprint::accepts(const std::uint8_t* p) const {
  std::uint8_t bits = 0xFF;
  for (unsigned k = 0; k < width; ++k) bits &= lo[k][p[k] & 0x0F] & hi[k][p[k] >> 4];
  return bits != 0;
}

namespace {

// Marks "no newline seen" inside the helpers, so it stays distinct from any real offset;
// count_span_at turns it into n before returning.
constexpr std::size_t kNoNewline = static_cast<std::size_t>(-1);

// Returns end when fewer than width bytes remain. Otherwise it tries every start up to end -
// width, so accepts never reads past end.
const std::uint8_t* find_portable(const Fingerprint& fp, const std::uint8_t* p,
                                  const std::uint8_t* end) {
  if (static_cast<std::size_t>(end - p) < fp.width) return end;
  for (const std::uint8_t* last = end - fp.width; p <= last; ++p) {
    if (fp.accepts(p)) return p;
  }
  return end;
}

// A start c qualifies only when its farthest byte, at c + span(), lies before end. If at most
// span() bytes remain, no start qualifies.
const std::uint8_t* find_pair_portable(const PairFilter& pair, const std::uint8_t* p,
                                       const std::uint8_t* end) {
  if (static_cast<std::size_t>(end - p) <= pair.span()) return end;
  for (const std::uint8_t* last = end - pair.span(); p < last; ++p) {
    if (pair.accepts(p)) return p;
  }
  return end;
}

// Counts every byte that is not of the form 10xxxxxx. On valid UTF-8 this is one per character:
// "é!" (C3 A9 21) counts 2.
std::size_t count_chars_portable(const std::uint8_t* p, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += (p[i] & 0xC0) != 0x80;
  return count;
}

// `base` is added to each newline offset. When the function is called on the tail of a longer span
// that starts at offset base, last_newline is then relative to the whole span.
SpanCounts count_span_portable(const std::uint8_t* p, std::size_t n, std::size_t base = 0) {
  SpanCounts out;
  out.last_newline = kNoNewline;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == '\n') {
      ++out.newlines;
      out.last_newline = base + i;
    }
    out.chars += (p[i] & 0xC0) != 0x80;
  }
  return out;
}

// Stops at the first "\n" or at n. It adds the characters before that point to `chars` rather than
// assigning them, so the vector forms can pass their tail here with `chars` already counting the
// earlier blocks.
std::size_t find_newline_counting_portable(const std::uint8_t* p, std::size_t n,
                                           std::size_t& chars) {
  std::size_t i = 0;
  std::size_t count = 0;
  for (; i < n && p[i] != '\n'; ++i) count += (p[i] & 0xC0) != 0x80;
  chars += count;
  return i;
}

#ifdef QB_SEARCH_X86

// ---- AVX2 ---------------------------------------------------------------

#define QB_AVX2 __attribute__((target("avx2,popcnt,bmi"), always_inline)) inline

// For the high nibble, the code shifts 16-bit lanes by 4 and masks with 0x0F, which drops the bits
// shifted in from the neighbouring byte. The byte shuffle indexes only within each 128-bit lane,
// so the tables hold each 16-entry table twice.
QB_AVX2 __m256i classify256(const std::uint8_t* p, __m256i lo, __m256i hi) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i l = _mm256_shuffle_epi8(lo, _mm256_and_si256(x, nibble));
  const __m256i h = _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
  return _mm256_and_si256(l, h);
}

// Register copies of the nibble tables for up to three byte indices, loaded once per scan; only
// the first W are filled.
struct Tables256 {
  __m256i lo[3];
  __m256i hi[3];
};

// Bit i of the result is set when position p + i is a candidate; reads
// p[0 .. 32 + W - 1).
template <unsigned W>
QB_AVX2 std::uint32_t block256(const Tables256& t, const std::uint8_t* p) {
  // The lookups for p, p + 1 and p + 2 are ANDed, so lane i holds the bucket bits that survive for
  // the string starting at p + i.
  __m256i acc = classify256(p, t.lo[0], t.hi[0]);
  if constexpr (W >= 2) acc = _mm256_and_si256(acc, classify256(p + 1, t.lo[1], t.hi[1]));
  if constexpr (W >= 3) acc = _mm256_and_si256(acc, classify256(p + 2, t.lo[2], t.hi[2]));
  // Lanes with no surviving bucket compare equal to zero and become 0xFF. Inverting the movemask
  // therefore sets bit i exactly for lanes that still have a bucket.
  const __m256i none = _mm256_cmpeq_epi8(acc, _mm256_setzero_si256());
  return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(none));
}

template <unsigned W>
__attribute__((target("avx2,popcnt,bmi"))) const std::uint8_t* find_avx2(const Fingerprint& fp,
                                                                         const std::uint8_t* p,
                                                                         const std::uint8_t* end) {
  Tables256 t;
  for (unsigned k = 0; k < W; ++k) {
    // These aligned loads rely on the alignas(32) of Fingerprint's tables.
    t.lo[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(fp.lo[k]));
    t.hi[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(fp.hi[k]));
  }
  // Each iteration scans two blocks and joins them into a 64-bit mask whose lowest set bit is the
  // first candidate. The loop bound keeps the second block's last read, at p + 63 + W - 1, inside
  // the text.
  while (end - p >= static_cast<std::ptrdiff_t>(64 + W - 1)) {
    const std::uint64_t m = block256<W>(t, p) | (std::uint64_t{block256<W>(t, p + 32)} << 32);
    if (m != 0) return p + __builtin_ctzll(m);
    p += 64;
  }
  while (end - p >= static_cast<std::ptrdiff_t>(32 + W - 1)) {
    const std::uint32_t m = block256<W>(t, p);
    if (m != 0) return p + __builtin_ctz(m);
    p += 32;
  }
  // Tail: fewer than 32 + W - 1 bytes left. Scan a zero-padded copy and keep
  // only candidates whose W bytes lie inside the text.
  const std::size_t rest = static_cast<std::size_t>(end - p);
  if (rest < W) return end;
  // The zero-filled copy makes the full 32 + W - 1 byte read valid, and the starts mask drops any
  // candidate that would use padding. Example: W = 3 and rest = 10 give starts = 8, which keeps
  // bits 0 to 7.
  alignas(32) std::uint8_t buf[64] = {};
  std::memcpy(buf, p, rest);
  const std::size_t starts = rest - W + 1;  // at most 32
  const std::uint64_t m = block256<W>(t, buf) & ((std::uint64_t{1} << starts) - 1);
  return m != 0 ? p + __builtin_ctzll(m) : end;
}

// Broadcast copies of the pair's bytes and masks, with their distances, built once per call for
// the first N entries.
struct Pair256 {
  __m256i value[3];
  __m256i fold[3];
  std::size_t distance[3];
};

template <unsigned N>
QB_AVX2 std::uint32_t pair_block256(const Pair256& t, const std::uint8_t* p) {
  // Lane i starts accepted and stays accepted only if every byte at p + i + distance[k], ORed with
  // fold[k], equals value[k]. For example, value 0x61 with fold 0x20 accepts both "a" (0x61) and
  // "A" (0x41).
  __m256i hit = _mm256_set1_epi8(-1);
  for (unsigned k = 0; k < N; ++k) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + t.distance[k]));
    hit = _mm256_and_si256(hit, _mm256_cmpeq_epi8(_mm256_or_si256(x, t.fold[k]), t.value[k]));
  }
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
}

// Same structure as find_avx2, with the span d in place of W - 1: a block of 32 starts reads up to
// 31 + d bytes past its first start.
template <unsigned N>
__attribute__((target("avx2,popcnt,bmi"))) const std::uint8_t* find_pair_avx2(
    const PairFilter& pair, const std::uint8_t* p, const std::uint8_t* end) {
  Pair256 t;
  for (unsigned k = 0; k < N; ++k) {
    t.value[k] = _mm256_set1_epi8(static_cast<char>(pair.value[k]));
    t.fold[k] = _mm256_set1_epi8(static_cast<char>(pair.fold[k]));
    t.distance[k] = pair.distance[k];
  }
  const std::size_t d = pair.span();
  // The two-block step needs 64 + d bytes, so that the second block's load at p + 32 + d stays in
  // range.
  while (static_cast<std::size_t>(end - p) >= 64 + d) {
    const std::uint64_t m =
        pair_block256<N>(t, p) | (std::uint64_t{pair_block256<N>(t, p + 32)} << 32);
    if (m != 0) return p + __builtin_ctzll(m);
    p += 64;
  }
  while (static_cast<std::size_t>(end - p) >= 32 + d) {
    const std::uint32_t m = pair_block256<N>(t, p);
    if (m != 0) return p + __builtin_ctz(m);
    p += 32;
  }
  const std::size_t rest = static_cast<std::size_t>(end - p);  // below 32 + d
  if (rest <= d) return end;
  alignas(32) std::uint8_t buf[96] = {};
  std::memcpy(buf, p, rest);
  // The zero-filled buffer leaves room for a 32-byte load at any distance below 32. The mask keeps
  // only starts whose byte at distance d comes from the copied text.
  const std::size_t starts = rest - d;  // at most 32
  const std::uint64_t m = pair_block256<N>(t, buf) & ((std::uint64_t{1} << starts) - 1);
  return m != 0 ? p + __builtin_ctzll(m) : end;
}

// Counts continuation bytes in each 32-byte block and subtracts them from the bytes covered. The
// final tail of under 32 bytes goes to the portable loop.
__attribute__((target("avx2,popcnt"))) std::size_t count_chars_avx2(const std::uint8_t* p,
                                                                    std::size_t n) {
  std::size_t continuation = 0;
  std::size_t i = 0;
  // As signed bytes, continuation bytes 0x80..0xBF are exactly -128..-65.
  const __m256i limit = _mm256_set1_epi8(-64);
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    continuation += static_cast<std::size_t>(__builtin_popcount(
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(limit, x)))));
  }
  return (i - continuation) + count_chars_portable(p + i, n - i);
}

// A single pass counts newlines and continuation bytes together. last_newline ends as the highest
// set bit of the last block that had any "\n", because later blocks overwrite it.
__attribute__((target("avx2,popcnt,bmi"))) SpanCounts count_span_avx2(const std::uint8_t* p,
                                                                      std::size_t n) {
  SpanCounts out;
  out.last_newline = kNoNewline;
  std::size_t continuation = 0;
  std::size_t i = 0;
  const __m256i nl = _mm256_set1_epi8('\n');
  const __m256i limit = _mm256_set1_epi8(-64);
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const auto lines = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, nl)));
    const auto cont = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(limit, x)));
    continuation += static_cast<std::size_t>(__builtin_popcount(cont));
    if (lines != 0) {
      out.newlines += static_cast<std::size_t>(__builtin_popcount(lines));
      // Example: lines = 0x00010004 gives clz 15, so the block's last newline is at i + 16.
      out.last_newline = i + 31 - static_cast<std::size_t>(__builtin_clz(lines));
    }
  }
  out.chars = i - continuation;
  // The tail's offsets are shifted by i. Its last newline, if it has one, replaces the block
  // result because it lies later in the span.
  const SpanCounts tail = count_span_portable(p + i, n - i, i);
  out.newlines += tail.newlines;
  out.chars += tail.chars;
  if (tail.last_newline != kNoNewline) out.last_newline = tail.last_newline;
  return out;
}

// Whole blocks add their continuation counts. In the block that holds the first "\n", only the
// bits below it are kept, so `chars` grows by exactly the characters in [p, p + i + at).
__attribute__((target("avx2,popcnt,bmi"))) std::size_t find_newline_counting_avx2(
    const std::uint8_t* p, std::size_t n, std::size_t& chars) {
  std::size_t i = 0;
  std::size_t continuation = 0;
  const __m256i nl = _mm256_set1_epi8('\n');
  const __m256i limit = _mm256_set1_epi8(-64);
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const auto lines = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, nl)));
    auto cont = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(limit, x)));
    if (lines != 0) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(lines));
      cont &= (std::uint32_t{1} << at) - 1;  // bit `at` is "\n", never a continuation byte
      continuation += static_cast<std::size_t>(__builtin_popcount(cont));
      // The bytes before the newline (i + at) minus the continuation bytes among them. Example: i
      // = 32 and at = 3, with 2 continuation bytes before, give 33 characters.
      chars += i + at - continuation;
      return i + at;
    }
    continuation += static_cast<std::size_t>(__builtin_popcount(cont));
  }
  // With no newline in any whole block, all i scanned bytes are counted before the tail search
  // continues.
  chars += i - continuation;
  return i + find_newline_counting_portable(p + i, n - i, chars);
}

// ---- SSSE3 / SSE2 ------------------------------------------------------

#define QB_SSSE3 __attribute__((target("ssse3"), always_inline)) inline

// Works like classify256 on 16 bytes and reads only the first 16-entry copy of each table.
QB_SSSE3 __m128i classify128(const std::uint8_t* p, __m128i lo, __m128i hi) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i l = _mm_shuffle_epi8(lo, _mm_and_si128(x, nibble));
  const __m128i h = _mm_shuffle_epi8(hi, _mm_and_si128(_mm_srli_epi16(x, 4), nibble));
  return _mm_and_si128(l, h);
}

template <unsigned W>
QB_SSSE3 std::uint32_t block128(const __m128i* lo, const __m128i* hi, const std::uint8_t* p) {
  __m128i acc = classify128(p, lo[0], hi[0]);
  if constexpr (W >= 2) acc = _mm_and_si128(acc, classify128(p + 1, lo[1], hi[1]));
  if constexpr (W >= 3) acc = _mm_and_si128(acc, classify128(p + 2, lo[2], hi[2]));
  const __m128i none = _mm_cmpeq_epi8(acc, _mm_setzero_si128());
  // There are only 16 lanes, so the inverted mask is cut to its low 16 bits; otherwise the upper
  // bits would read as candidates.
  return ~static_cast<std::uint32_t>(_mm_movemask_epi8(none)) & 0xFFFFu;
}

// Scans one 16-byte block per step, and its tail logic mirrors find_avx2 using a 32-byte buffer.
template <unsigned W>
__attribute__((target("ssse3"))) const std::uint8_t* find_ssse3(const Fingerprint& fp,
                                                                const std::uint8_t* p,
                                                                const std::uint8_t* end) {
  __m128i lo[3];
  __m128i hi[3];
  for (unsigned k = 0; k < W; ++k) {
    lo[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(fp.lo[k]));
    hi[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(fp.hi[k]));
  }
  while (end - p >= static_cast<std::ptrdiff_t>(16 + W - 1)) {
    const std::uint32_t m = block128<W>(lo, hi, p);
    if (m != 0) return p + __builtin_ctz(m);
    p += 16;
  }
  const std::size_t rest = static_cast<std::size_t>(end - p);
  if (rest < W) return end;
  alignas(16) std::uint8_t buf[32] = {};
  std::memcpy(buf, p, rest);
  const std::size_t starts = rest - W + 1;  // at most 16
  const std::uint32_t m = block128<W>(lo, hi, buf) & ((1u << starts) - 1);
  return m != 0 ? p + __builtin_ctz(m) : end;
}

template <unsigned N>
std::uint32_t pair_block128(const __m128i* value, const __m128i* fold,
                            const std::uint32_t* distance, const std::uint8_t* p) {
  __m128i hit = _mm_set1_epi8(-1);
  for (unsigned k = 0; k < N; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + distance[k]));
    hit = _mm_and_si128(hit, _mm_cmpeq_epi8(_mm_or_si128(x, fold[k]), value[k]));
  }
  return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
}

// Chosen at the Ssse3 level but uses only SSE2 instructions. Its tail mirrors find_pair_avx2, with
// 16 starts per block.
template <unsigned N>
const std::uint8_t* find_pair_sse2(const PairFilter& pair, const std::uint8_t* p,
                                   const std::uint8_t* end) {
  __m128i value[3];
  __m128i fold[3];
  for (unsigned k = 0; k < N; ++k) {
    value[k] = _mm_set1_epi8(static_cast<char>(pair.value[k]));
    fold[k] = _mm_set1_epi8(static_cast<char>(pair.fold[k]));
  }
  const std::size_t d = pair.span();
  while (static_cast<std::size_t>(end - p) >= 16 + d) {
    const std::uint32_t m = pair_block128<N>(value, fold, pair.distance, p);
    if (m != 0) return p + __builtin_ctz(m);
    p += 16;
  }
  const std::size_t rest = static_cast<std::size_t>(end - p);  // below 16 + d
  if (rest <= d) return end;
  alignas(16) std::uint8_t buf[64] = {};
  std::memcpy(buf, p, rest);
  const std::size_t starts = rest - d;  // at most 16
  const std::uint32_t m = pair_block128<N>(value, fold, pair.distance, buf) & ((1u << starts) - 1);
  return m != 0 ? p + __builtin_ctz(m) : end;
}

std::size_t count_chars_sse2(const std::uint8_t* p, std::size_t n) {
  std::size_t continuation = 0;
  std::size_t i = 0;
  const __m128i limit = _mm_set1_epi8(-64);
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    continuation += static_cast<std::size_t>(__builtin_popcount(
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(limit, x)))));
  }
  return (i - continuation) + count_chars_portable(p + i, n - i);
}

// Mirrors count_span_avx2 on 16-byte blocks. The 16-bit movemask sits in a 32-bit value, so i + 31
// - clz still gives the offset of the highest set bit.
SpanCounts count_span_sse2(const std::uint8_t* p, std::size_t n) {
  SpanCounts out;
  out.last_newline = kNoNewline;
  std::size_t continuation = 0;
  std::size_t i = 0;
  const __m128i nl = _mm_set1_epi8('\n');
  const __m128i limit = _mm_set1_epi8(-64);
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto lines = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, nl)));
    const auto cont = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(limit, x)));
    continuation += static_cast<std::size_t>(__builtin_popcount(cont));
    if (lines != 0) {
      out.newlines += static_cast<std::size_t>(__builtin_popcount(lines));
      out.last_newline = i + 31 - static_cast<std::size_t>(__builtin_clz(lines));
    }
  }
  out.chars = i - continuation;
  const SpanCounts tail = count_span_portable(p + i, n - i, i);
  out.newlines += tail.newlines;
  out.chars += tail.chars;
  if (tail.last_newline != kNoNewline) out.last_newline = tail.last_newline;
  return out;
}

// The 16-byte form of find_newline_counting_avx2; like it, it adds to `chars` rather than
// assigning.
std::size_t find_newline_counting_sse2(const std::uint8_t* p, std::size_t n, std::size_t& chars) {
  std::size_t i = 0;
  std::size_t continuation = 0;
  const __m128i nl = _mm_set1_epi8('\n');
  const __m128i limit = _mm_set1_epi8(-64);
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto lines = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, nl)));
    auto cont = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(limit, x)));
    if (lines != 0) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(lines));
      cont &= (std::uint32_t{1} << at) - 1;
      continuation += static_cast<std::size_t>(__builtin_popcount(cont));
      chars += i + at - continuation;
      return i + at;
    }
    continuation += static_cast<std::size_t>(__builtin_popcount(cont));
  }
  chars += i - continuation;
  return i + find_newline_counting_portable(p + i, n - i, chars);
}

#endif  // QB_SEARCH_X86

// AVX2 is chosen only when popcnt and bmi are also present, since the AVX2 functions are compiled
// with all three targets. __builtin_cpu_init runs first so the feature queries are valid.
ScanLevel detect_scan_level() {
#ifdef QB_SEARCH_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
      __builtin_cpu_supports("bmi")) {
    return ScanLevel::Avx2;
  }
  if (__builtin_cpu_supports("ssse3")) return ScanLevel::Ssse3;
#endif
  return ScanLevel::Portable;
}

}  // namespace

ScanLevel best_scan_level() {
  // A function-local static runs detection only once, and the language makes its first
  // initialisation thread-safe.
  static const ScanLevel level = detect_scan_level();
  return level;
}

// At a vector level, widths 1 to 3 go to the vector forms. Any other width, or the portable level,
// uses the portable loop. The level is used as given; find_candidate passes best_scan_level().
const std::uint8_t* find_candidate_at(ScanLevel level, const Fingerprint& fp, const std::uint8_t* p,
                                      const std::uint8_t* end) {
#ifdef QB_SEARCH_X86
  if (level == ScanLevel::Avx2) {
    switch (fp.width) {
      case 1:
        return find_avx2<1>(fp, p, end);
      case 2:
        return find_avx2<2>(fp, p, end);
      case 3:
        return find_avx2<3>(fp, p, end);
      default:
        break;
    }
  } else if (level == ScanLevel::Ssse3) {
    switch (fp.width) {
      case 1:
        return find_ssse3<1>(fp, p, end);
      case 2:
        return find_ssse3<2>(fp, p, end);
      case 3:
        return find_ssse3<3>(fp, p, end);
      default:
        break;
    }
  }
#else
  (void)level;
#endif
  return find_portable(fp, p, end);
}

const std::uint8_t* find_candidate(const Fingerprint& fp, const std::uint8_t* p,
                                   const std::uint8_t* end) {
  return find_candidate_at(best_scan_level(), fp, p, end);
}

const std::uint8_t* find_pair_at(ScanLevel level, const PairFilter& pair, const std::uint8_t* p,
                                 const std::uint8_t* end) {
#ifdef QB_SEARCH_X86
  if (level == ScanLevel::Avx2) {
    // A count of 3 selects the three-byte form; any other count runs the two-byte form.
    return pair.count == 3 ? find_pair_avx2<3>(pair, p, end) : find_pair_avx2<2>(pair, p, end);
  }
  if (level == ScanLevel::Ssse3) {
    return pair.count == 3 ? find_pair_sse2<3>(pair, p, end) : find_pair_sse2<2>(pair, p, end);
  }
#else
  (void)level;
#endif
  return find_pair_portable(pair, p, end);
}

const std::uint8_t* find_pair(const PairFilter& pair, const std::uint8_t* p,
                              const std::uint8_t* end) {
  return find_pair_at(best_scan_level(), pair, p, end);
}

std::size_t count_chars_at(ScanLevel level, const std::uint8_t* p, std::size_t n) {
#ifdef QB_SEARCH_X86
  if (level == ScanLevel::Avx2) return count_chars_avx2(p, n);
  if (level == ScanLevel::Ssse3) return count_chars_sse2(p, n);
#else
  (void)level;
#endif
  return count_chars_portable(p, n);
}

std::size_t count_chars(const std::uint8_t* p, std::size_t n) {
  return count_chars_at(best_scan_level(), p, n);
}

SpanCounts count_span_at(ScanLevel level, const std::uint8_t* p, std::size_t n) {
  SpanCounts out;
#ifdef QB_SEARCH_X86
  if (level == ScanLevel::Avx2) {
    out = count_span_avx2(p, n);
  } else if (level == ScanLevel::Ssse3) {
    out = count_span_sse2(p, n);
  } else {
    out = count_span_portable(p, n);
  }
#else
  (void)level;
  out = count_span_portable(p, n);
#endif
  // Every form reports "no newline" as kNoNewline; here it becomes n, the value scan.hpp
  // documents.
  if (out.last_newline == kNoNewline) out.last_newline = n;
  return out;
}

SpanCounts count_span(const std::uint8_t* p, std::size_t n) {
  return count_span_at(best_scan_level(), p, n);
}

// Each form adds the characters before the first newline to `chars`, so callers must set it to
// zero themselves if they want a fresh count.
std::size_t find_newline_counting_at(ScanLevel level, const std::uint8_t* p, std::size_t n,
                                     std::size_t& chars) {
#ifdef QB_SEARCH_X86
  if (level == ScanLevel::Avx2) return find_newline_counting_avx2(p, n, chars);
  if (level == ScanLevel::Ssse3) return find_newline_counting_sse2(p, n, chars);
#else
  (void)level;
#endif
  return find_newline_counting_portable(p, n, chars);
}

std::size_t find_newline_counting(const std::uint8_t* p, std::size_t n, std::size_t& chars) {
  return find_newline_counting_at(best_scan_level(), p, n, chars);
}

}  // namespace quenbrix::search
