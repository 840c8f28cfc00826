// Simple case folding and folding classes.
#include "unicode/tables.hpp"
#include "unicode/unicode.hpp"

namespace quenbrix::unicode {

char32_t simple_fold(char32_t cp) {
  // ASCII folds by shifting A-Z alone, with no table lookup.
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  // The delta is added as a signed value, so it can move the code point down.
  return static_cast<char32_t>(static_cast<std::int32_t>(cp) + detail::case_record(cp).fold);
}

std::span<const char32_t> fold_class(char32_t cp) {
  const std::uint16_t cls = detail::case_record(cp).fold_class;
  // A class's members lie between its start and the next class's start.
  const std::uint32_t begin = detail::kFoldClassStart[cls];
  const std::uint32_t end = detail::kFoldClassStart[cls + 1];
  return {detail::kFoldClassMembers + begin, end - begin};
}

}  // namespace quenbrix::unicode
