// Layout of the generated Unicode tables (tables.cpp, written by
// tools/gen_unicode_tables.py). Internal to src/unicode/: the rest of the code
// base uses the functions of unicode.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quenbrix::unicode::detail {

// Both tables split the code space into blocks of 256 code points; the index
// gives the block's number, identical blocks are stored once.
inline constexpr unsigned kBlockShift = 8;
inline constexpr char32_t kBlockMask = (char32_t{1} << kBlockShift) - 1;
inline constexpr std::size_t kBlockCount = 0x110000 >> kBlockShift;

// One GeneralCategory value per code point.
extern const std::uint16_t kCategoryIndex[kBlockCount];
extern const std::uint8_t kCategoryBlocks[];

inline constexpr std::uint8_t kCased = 1;          // Cased property
inline constexpr std::uint8_t kCaseIgnorable = 2;  // Case_Ignorable property
inline constexpr std::uint8_t kMultiLower = 4;     // `lower` indexes kSpecialLower

// Case properties of a code point. `lower` is the delta to its lower-case
// mapping, or, with kMultiLower, the index of its multi-character mapping;
// `fold` is the delta to its simple case folding; `fold_class` its folding
// class (0: none).
struct CaseRecord {
  std::int32_t lower;
  std::int32_t fold;
  std::uint16_t fold_class;
  std::uint8_t flags;
};

extern const std::uint16_t kCaseIndex[kBlockCount];
extern const std::uint16_t kCaseBlocks[];
extern const CaseRecord kCaseRecords[];
extern const std::string_view kSpecialLower[];  // UTF-8 mappings
extern const std::uint32_t kFoldClassStart[];
extern const char32_t kFoldClassMembers[];

inline const CaseRecord& case_record(char32_t cp) {
  if (cp > 0x10FFFF) return kCaseRecords[0];
  return kCaseRecords[kCaseBlocks[(std::size_t{kCaseIndex[cp >> kBlockShift]} << kBlockShift) |
                                  (cp & kBlockMask)]];
}

}  // namespace quenbrix::unicode::detail
