// General category lookup: two array reads in the generated tables.
#include "unicode/tables.hpp"
#include "unicode/unicode.hpp"

namespace quenbrix::unicode {

GeneralCategory general_category(char32_t cp) {
  if (cp > 0x10FFFF) return GeneralCategory::Cn;
  const std::size_t block = detail::kCategoryIndex[cp >> detail::kBlockShift];
  return static_cast<GeneralCategory>(
      detail::kCategoryBlocks[(block << detail::kBlockShift) | (cp & detail::kBlockMask)]);
}

}  // namespace quenbrix::unicode
