// Byte ranges of a note and the masked copy in which excluded bytes read as
// spaces. The masked copy keeps the source's length and every "\n", so an
// offset or a line in it is the same offset or line in the source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrix::parser {

// Half-open [start, end) on character boundaries of its text.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// Sorted by start, merged: every range starts after the end of the one
// before it (ranges never overlap or touch).
struct ExcludedRanges {
  std::vector<ByteRange> ranges;

  // Whether some range has start <= offset < end (one bisection).
  bool contains(std::uint64_t offset) const;
};

// Sorts by (start, end) and merges overlapping or touching ranges.
ExcludedRanges merge_ranges(std::vector<ByteRange> ranges);

// Overwrites every byte of `text` inside the ranges, other than "\n", with a
// space. Ranges may come in any order and overlap; one outside the text or
// off a character boundary is an invariant failure.
void mask_ranges_in_place(std::string& text, const std::vector<ByteRange>& ranges);
// The same for one range.
void mask_range_in_place(std::string& text, ByteRange range);

// A copy of `text` with the ranges blanked.
std::string mask_ranges(std::string_view text, const std::vector<ByteRange>& ranges);

}  // namespace quenbrix::parser
