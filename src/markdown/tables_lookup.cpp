// Binary searches over the generated tables.
#include <algorithm>
#include <cstring>

#include "markdown/tables.hpp"

namespace quenbrix::markdown::tables {

const char* lookup_entity(std::string_view name) {
  const Entity* begin = kEntities;
  const Entity* end = kEntities + kEntityCount;
  const Entity* it = std::lower_bound(begin, end, name, [](const Entity& e, std::string_view n) {
    return std::string_view(e.name) < n;
  });
  if (it != end && std::string_view(it->name) == name) return it->value;
  return nullptr;
}

static bool in_ranges(const Range* begin, std::size_t count, std::uint32_t cp) {
  const Range* end = begin + count;
  const Range* it = std::upper_bound(begin, end, cp, [](std::uint32_t c, const Range& r) { return c < r.lo; });
  if (it == begin) return false;
  --it;
  return cp <= it->hi;
}

bool is_unicode_punctuation(std::uint32_t cp) {
  if (cp < 0x80) {
    return (cp >= 0x21 && cp <= 0x2F) || (cp >= 0x3A && cp <= 0x40) || (cp >= 0x5B && cp <= 0x60) ||
           (cp >= 0x7B && cp <= 0x7E);
  }
  return in_ranges(kPunctuation, kPunctuationCount, cp);
}

bool is_unicode_whitespace(std::uint32_t cp) {
  if (cp == 0x09 || cp == 0x0A || cp == 0x0C || cp == 0x0D || cp == 0x20) return true;
  if (cp < 0x80) return false;
  return in_ranges(kSpaceSeparator, kSpaceSeparatorCount, cp);
}

const char* case_fold(std::uint32_t cp) {
  const Fold* begin = kFolds;
  const Fold* end = kFolds + kFoldCount;
  const Fold* it = std::lower_bound(begin, end, cp, [](const Fold& f, std::uint32_t c) { return f.cp < c; });
  if (it != end && it->cp == cp) return it->folded;
  return nullptr;
}

}  // namespace quenbrix::markdown::tables
