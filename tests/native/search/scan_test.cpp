// The vector forms of the fingerprint scan and the byte counts agree with the
// portable form at every start offset and length (tails included).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Enables the local SSE2 and AVX2 newline counts below on x86 builds.
#define QB_SEARCH_X86 1
#endif

#include "search/scan.hpp"

namespace qs = quenbrix::search;

// A newline count at each scan level, checked here against the plain count
// alongside the library's own counts (the library counts newlines only
// together with characters, in count_span).
namespace quenbrix::search {
namespace {

// Reference count, one byte at a time; it also handles the tails for the vector forms.
std::size_t count_newlines_portable(const std::uint8_t* p, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += p[i] == '\n';
  return count;
}

#ifdef QB_SEARCH_X86
// The target attribute compiles AVX2 code without a build-wide flag, so it may only run where the
// CPU has AVX2; count_newlines_at picks it by level. Each 32-byte block is compared with "\n",
// movemask packs one bit per matching byte, and popcount adds them. For n = 70, two blocks cover
// 64 bytes and the last 6 go to the portable loop.
__attribute__((target("avx2,popcnt"))) std::size_t count_newlines_avx2(const std::uint8_t* p,
                                                                       std::size_t n) {
  std::size_t count = 0;
  std::size_t i = 0;
  const __m256i nl = _mm256_set1_epi8('\n');
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    count += static_cast<std::size_t>(__builtin_popcount(
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, nl)))));
  }
  return count + count_newlines_portable(p + i, n - i);
}

// The same count in 16-byte blocks, using SSE2.
std::size_t count_newlines_sse2(const std::uint8_t* p, std::size_t n) {
  std::size_t count = 0;
  std::size_t i = 0;
  const __m128i nl = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    count += static_cast<std::size_t>(
        __builtin_popcount(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, nl)))));
  }
  return count + count_newlines_portable(p + i, n - i);
}

#endif  // QB_SEARCH_X86

// The Ssse3 level uses the SSE2 form; on other targets every level counts portably.
std::size_t count_newlines_at(ScanLevel level, const std::uint8_t* p, std::size_t n) {
#ifdef QB_SEARCH_X86
  if (level == ScanLevel::Avx2) return count_newlines_avx2(p, n);
  if (level == ScanLevel::Ssse3) return count_newlines_sse2(p, n);
#else
  (void)level;
#endif
  return count_newlines_portable(p, n);
}

}  // namespace
}  // namespace quenbrix::search

namespace {

// Portable always; Ssse3 whenever the best level is above portable; Avx2 only when that is the
// best level.
std::vector<qs::ScanLevel> supported_levels() {
  std::vector<qs::ScanLevel> levels = {qs::ScanLevel::Portable};
  if (qs::best_scan_level() != qs::ScanLevel::Portable) levels.push_back(qs::ScanLevel::Ssse3);
  if (qs::best_scan_level() == qs::ScanLevel::Avx2) levels.push_back(qs::ScanLevel::Avx2);
  return levels;
}

std::vector<std::uint8_t> random_bytes(std::mt19937& rng, std::size_t n) {
  // A small alphabet so that fingerprints hit often, with "\n", a NUL byte
  // and bytes of multi-byte UTF-8 forms.
  static const std::uint8_t alphabet[] = {'a', 'A',  'b',  'k',  'K',  '\n',
                                          0,   0xC3, 0x9F, 0xE2, 0x84, 0xAA};
  std::vector<std::uint8_t> out(n);
  for (auto& b : out) b = alphabet[rng() % std::size(alphabet)];
  return out;
}

// For widths 1 to 3, random fingerprints of 1 to 8 patterns, each added with its loop index as
// bucket, are checked over randomly stepped [from, to) windows of 150 bytes, empty ones included.
TEST(Scan, FingerprintLevelsAgree) {
  std::mt19937 rng(7);
  for (unsigned width = 1; width <= 3; ++width) {
    for (int set = 0; set < 20; ++set) {
      qs::Fingerprint fp;
      fp.width = width;
      for (unsigned bucket = 0; bucket < 1 + rng() % 8; ++bucket) {
        const auto s = random_bytes(rng, width);
        fp.add(s.data(), bucket);
      }
      const auto data = random_bytes(rng, 150);
      for (std::size_t from = 0; from <= data.size(); from += 1 + rng() % 5) {
        for (std::size_t to = from; to <= data.size(); to += 1 + rng() % 9) {
          const auto* begin = data.data() + from;
          const auto* end = data.data() + to;
          const auto* expected = qs::find_candidate_at(qs::ScanLevel::Portable, fp, begin, end);
          // The portable form is the definition: the first accepted position.
          const std::uint8_t* naive = end;
          // A candidate needs width bytes inside the window; when there is none, the answer is
          // end.
          for (const auto* p = begin; p + width <= end; ++p) {
            if (fp.accepts(p)) {
              naive = p;
              break;
            }
          }
          ASSERT_EQ(expected, naive);
          // Each supported level must return the same pointer as the portable form.
          for (const auto level : supported_levels()) {
            ASSERT_EQ(qs::find_candidate_at(level, fp, begin, end), expected)
                << "level " << static_cast<int>(level) << " width " << width << " [" << from << ", "
                << to << ")";
          }
        }
      }
    }
  }
}

// Pair filters have 2 or 3 byte checks, at offset 0, then 1 to 20, then 1 to 11 further. Each byte
// is drawn from "akKA\n" and, with fold 0x20 set at random, ORed with that fold.
TEST(Scan, PairFilterLevelsAgree) {
  std::mt19937 rng(5);
  for (unsigned count = 2; count <= 3; ++count) {
    for (int set = 0; set < 40; ++set) {
      qs::PairFilter pair;
      pair.count = count;
      pair.distance[0] = 0;
      pair.distance[1] = 1 + rng() % 20;
      pair.distance[2] = pair.distance[1] + 1 + rng() % 11;
      for (unsigned k = 0; k < count; ++k) {
        pair.fold[k] = rng() % 2 != 0 ? 0x20 : 0;
        pair.value[k] =
            static_cast<std::uint8_t>(std::string_view("akKA\n")[rng() % 5] | pair.fold[k]);
      }
      const auto data = random_bytes(rng, 200);
      for (std::size_t from = 0; from <= data.size(); from += 1 + rng() % 5) {
        for (std::size_t to = from; to <= data.size(); to += 1 + rng() % 9) {
          const auto* begin = data.data() + from;
          const auto* end = data.data() + to;
          const std::uint8_t* naive = end;
          // The naive scan stops once p + span() reaches end, so every checked offset stays inside
          // the window.
          for (const auto* p = begin; p + pair.span() < end; ++p) {
            if (pair.accepts(p)) {
              naive = p;
              break;
            }
          }
          for (const auto level : supported_levels()) {
            ASSERT_EQ(qs::find_pair_at(level, pair, begin, end), naive)
                << "level " << static_cast<int>(level) << " [" << from << ", " << to << ")";
          }
        }
      }
    }
  }
}

TEST(Scan, FingerprintIsExactForDistinctBytes) {
  // {t, T} {h, H} {e, E}: every combination, and nothing else.
  qs::Fingerprint fp;
  fp.width = 3;
  for (const char* s : {"the", "thE", "tHe", "tHE", "The", "ThE", "THe", "THE"}) {
    fp.add(reinterpret_cast<const std::uint8_t*>(s), 0);
  }
  const std::string text = "tha thE Uhe sHE THe";
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  std::vector<std::size_t> found;
  // Each hit restarts the search one byte later, and end means no more hits. Only "thE" at 4 and
  // "THe" at 16 match; "tha", "Uhe" and "sHE" each differ in one byte.
  for (const auto* at = p; (at = qs::find_candidate(fp, at, p + text.size())) != p + text.size();
       ++at) {
    found.push_back(static_cast<std::size_t>(at - p));
  }
  EXPECT_EQ(found, (std::vector<std::size_t>{4, 16}));
}

// For random windows the reference values are worked out here. Every level must agree on the
// newline count, the character count (bytes not of the 10xxxxxx continuation form), the span
// counts and the first-newline search.
TEST(Scan, CountsAgree) {
  std::mt19937 rng(11);
  // Sparse newlines too, so that long runs without one cross whole vectors.
  auto data = random_bytes(rng, 300);
  for (std::size_t i = 0; i < 200; ++i) {
    if (data[i] == '\n') data[i] = 'a';
  }
  for (std::size_t from = 0; from < data.size(); from += 1 + rng() % 7) {
    for (std::size_t n = 0; from + n <= data.size(); n += 1 + rng() % 11) {
      std::size_t newlines = 0;
      std::size_t chars = 0;
      for (std::size_t i = from; i < from + n; ++i) {
        newlines += data[i] == '\n';
        chars += (data[i] & 0xC0) != 0x80;
      }
      // Both positions default to n when the window holds no newline.
      std::size_t last_newline = n;
      std::size_t first_newline = n;
      std::size_t chars_before_first = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (data[from + i] != '\n') continue;
        last_newline = i;
        if (first_newline == n) first_newline = i;
      }
      // Counts characters before the first newline; for "a\xC3\x9F\nb" that is 2, since 0x9F
      // continues the character begun by 0xC3, and first_newline is 3.
      for (std::size_t i = 0; i < first_newline; ++i)
        chars_before_first += (data[from + i] & 0xC0) != 0x80;
      for (const auto level : supported_levels()) {
        const std::uint8_t* p = data.data() + from;
        ASSERT_EQ(qs::count_newlines_at(level, p, n), newlines);
        ASSERT_EQ(qs::count_chars_at(level, p, n), chars);
        const qs::SpanCounts span = qs::count_span_at(level, p, n);
        ASSERT_EQ(span.newlines, newlines);
        ASSERT_EQ(span.last_newline, last_newline);
        ASSERT_EQ(span.chars, chars);
        std::size_t counted = 5;  // added to, not overwritten
        ASSERT_EQ(qs::find_newline_counting_at(level, p, n, counted), first_newline);
        ASSERT_EQ(counted, 5 + chars_before_first);
      }
    }
  }
}

}  // namespace
