// The text of a heading, cut from the source as written: the ATX rule when
// the heading's first line begins with "#" (after spaces), the setext rule
// otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parser/line_index.hpp"

namespace quenbrix::parser {

inline constexpr std::uint64_t kNoRecordedStart = static_cast<std::uint64_t>(-1);

// One open heading of the walk: its range, level, and for each of its lines
// (from the line of `start` on) the smallest start of an event that began on
// it, or kNoRecordedStart.
struct OpenHeading {
  std::uint64_t start = 0;
  std::uint8_t level = 1;
  std::uint64_t first_line = 0;
  // The first line's recorded start is kept here: most headings have one
  // line, and then nothing is allocated. Lines after it go to later_starts,
  // the one after the first line at index 0.
  std::uint64_t first_line_recorded = kNoRecordedStart;
  std::vector<std::uint64_t> later_starts;
  // The first line's bytes [start, end): most events of a heading lie there,
  // and record() finds them without searching the line index.
  std::uint64_t first_line_start = 0;
  std::uint64_t first_line_end = 0;

  OpenHeading() = default;
  OpenHeading(const LineIndex& index, std::uint64_t start_offset, std::uint8_t lvl);
  // Starts over as a new heading, keeping the room of later_starts.
  void reopen(const LineIndex& index, std::uint64_t start_offset, std::uint8_t lvl);
  // Lowers the recorded start of the line holding `offset` to `offset`.
  void record(const LineIndex& index, std::uint64_t offset);
  // The recorded start of the heading's line first_line + slot, or
  // kNoRecordedStart.
  std::uint64_t recorded_start(std::uint64_t slot) const;
};

// The heading's text; `end` is the end offset of the heading element.
std::string heading_text(std::string_view source, const LineIndex& index,
                         const OpenHeading& heading, std::uint64_t end);

}  // namespace quenbrix::parser
