// Slugs: a byte path for all-ASCII text and a code-point path driven by the
// Unicode general categories. Both treat ASCII characters alike.
#include "slug/slugify.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "unicode/unicode.hpp"

namespace quenbrix::slug {

namespace {

using unicode::GeneralCategory;

// Output byte of each ASCII byte on the byte path; 0 drops the byte.
constexpr std::array<char, 128> kAsciiSlug = [] {
  std::array<char, 128> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<char>(c + 32);
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<char>(c);
  table[' '] = '-';
  table['-'] = '-';
  table['_'] = '_';
  return table;
}();

bool all_ascii(std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & kHigh) return false;
    p += 8;
    n -= 8;
  }
  for (; n > 0; ++p, --n) {
    if (static_cast<unsigned char>(*p) & 0x80) return false;
  }
  return true;
}

constexpr std::uint32_t bit(GeneralCategory c) {
  return std::uint32_t{1} << static_cast<unsigned>(c);
}

constexpr std::uint32_t kKeptCategories =
    bit(GeneralCategory::Lu) | bit(GeneralCategory::Ll) | bit(GeneralCategory::Lt) |
    bit(GeneralCategory::Lm) | bit(GeneralCategory::Lo) | bit(GeneralCategory::Mn) |
    bit(GeneralCategory::Mc) | bit(GeneralCategory::Me) | bit(GeneralCategory::Nd) |
    bit(GeneralCategory::Nl) | bit(GeneralCategory::Pc);

// Circled, squared, negative circled and negative squared Latin letters: Other_Symbol,
// but kept, since they read as letters.
bool latin_letter_symbol(char32_t cp) {
  return (cp >= 0x24B6 && cp <= 0x24E9) || (cp >= 0x1F130 && cp <= 0x1F149) ||
         (cp >= 0x1F150 && cp <= 0x1F169) || (cp >= 0x1F170 && cp <= 0x1F189);
}

bool kept(char32_t cp) {
  return ((kKeptCategories & bit(unicode::general_category(cp))) != 0) || latin_letter_symbol(cp);
}

std::string slugify_ascii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const char mapped = kAsciiSlug[static_cast<unsigned char>(ch)];
    if (mapped != 0) out.push_back(mapped);
  }
  return out;
}

std::string slugify_code_points(std::string_view text) {
  // The whole text is lowered first: the final-sigma rule looks at the
  // neighbours of each capital sigma, filtered or not.
  const std::string lowered = unicode::to_lower(text);
  std::string out;
  out.reserve(lowered.size());
  std::size_t pos = 0;
  while (pos < lowered.size()) {
    const std::size_t start = pos;
    const char32_t cp = unicode::decode_utf8(lowered, pos);
    if (cp == U' ' || cp == U'-') {
      out.push_back('-');
    } else if (kept(cp)) {
      out.append(lowered, start, pos - start);
    }
  }
  return out;
}

}  // namespace

std::string slugify_text(std::string_view text) {
  return all_ascii(text) ? slugify_ascii(text) : slugify_code_points(text);
}

}  // namespace quenbrix::slug
