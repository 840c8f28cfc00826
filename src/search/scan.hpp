// Byte scans of the literal search: the fingerprint scan that yields match
// candidates, and counts of newlines and characters. Each has an AVX2 and an
// SSSE3/SSE2 form chosen once by a run-time CPU check, and a portable form.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quenbrix::search {

// A set of byte strings of `width` bytes (1 to 3), split into up to eight
// buckets. Byte k of a candidate is looked up by its low and high nibble in
// lo[k] and hi[k]; each entry holds one bit per bucket that has some string
// with a byte of that nibble at index k. A position is a candidate when one
// bucket bit survives the AND of all 2 * width lookups. Candidates are a
// superset of the positions where a string of the set starts.
struct Fingerprint {
  // Each table is 16 entries stored twice, for the two 128-bit lanes of AVX2.
  alignas(32) std::uint8_t lo[3][32] = {};
  alignas(32) std::uint8_t hi[3][32] = {};
  unsigned width = 0;

  void add(const std::uint8_t* bytes, unsigned bucket);
  bool accepts(const std::uint8_t* p) const;  // reads `width` bytes
};

// Two or three bytes at fixed distances from a candidate, each compared after
// an OR with `fold` (0x20 accepts both cases of an ASCII letter, 0 only the
// byte itself). A cheaper filter than the fingerprint, for queries with a run
// of characters whose alternatives are all single ASCII bytes.
struct PairFilter {
  std::uint8_t value[3] = {0, 0, 0};
  std::uint8_t fold[3] = {0, 0, 0};
  std::uint32_t distance[3] = {0, 1, 1};  // of each byte from the first; ascending, below 32
  unsigned count = 2;                     // 2 or 3 bytes

  std::uint32_t span() const { return distance[count - 1]; }
  bool accepts(const std::uint8_t* p) const {
    for (unsigned k = 0; k < count; ++k) {
      if ((p[distance[k]] | fold[k]) != value[k]) return false;
    }
    return true;
  }
};

enum class ScanLevel { Portable, Ssse3, Avx2 };

// The best level the running CPU supports (checked once).
ScanLevel best_scan_level();

// First candidate position c in [p, end) with c + width <= end, or end.
const std::uint8_t* find_candidate(const Fingerprint& fp, const std::uint8_t* p,
                                   const std::uint8_t* end);
const std::uint8_t* find_candidate_at(ScanLevel level, const Fingerprint& fp, const std::uint8_t* p,
                                      const std::uint8_t* end);

// First position c in [p, end) with c + span() < end that the filter
// accepts, or end.
const std::uint8_t* find_pair(const PairFilter& pair, const std::uint8_t* p,
                              const std::uint8_t* end);
const std::uint8_t* find_pair_at(ScanLevel level, const PairFilter& pair, const std::uint8_t* p,
                                 const std::uint8_t* end);

// Number of characters in [p, p + n) of valid UTF-8: the bytes that are not
// continuation bytes (0x80 to 0xBF).
std::size_t count_chars(const std::uint8_t* p, std::size_t n);
std::size_t count_chars_at(ScanLevel level, const std::uint8_t* p, std::size_t n);

// One pass over [p, p + n) of valid UTF-8: the number of "\n" bytes, the
// offset of the last one (n when there is none) and the number of characters.
struct SpanCounts {
  std::size_t newlines = 0;
  std::size_t last_newline = 0;
  std::size_t chars = 0;
};
SpanCounts count_span(const std::uint8_t* p, std::size_t n);
SpanCounts count_span_at(ScanLevel level, const std::uint8_t* p, std::size_t n);

// Offset of the first "\n" in [p, p + n), or n; `chars` receives the number
// of characters before it.
std::size_t find_newline_counting(const std::uint8_t* p, std::size_t n, std::size_t& chars);
std::size_t find_newline_counting_at(ScanLevel level, const std::uint8_t* p, std::size_t n,
                                     std::size_t& chars);

}  // namespace quenbrix::search
