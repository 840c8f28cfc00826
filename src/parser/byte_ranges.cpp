#include "parser/byte_ranges.hpp"

#include <algorithm>

#include "parser/text_scan.hpp"
#include "platform/check.hpp"
#include "unicode/unicode.hpp"

namespace quenbrix::parser {

bool ExcludedRanges::contains(std::uint64_t offset) const {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), offset,
                             [](std::uint64_t o, const ByteRange& r) { return o < r.end; });
  return it != ranges.end() && it->start <= offset;
}

ExcludedRanges merge_ranges(std::vector<ByteRange> ranges) {
  const auto before = [](const ByteRange& a, const ByteRange& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  };
  // The walk yields its ranges nearly always in order already.
  if (!std::is_sorted(ranges.begin(), ranges.end(), before)) {
    std::sort(ranges.begin(), ranges.end(), before);
  }
  // Merged in place: the merged ranges never outnumber the ones read.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const ByteRange r = ranges[i];
    if (kept > 0 && r.start <= ranges[kept - 1].end) {
      ranges[kept - 1].end = std::max(ranges[kept - 1].end, r.end);
    } else {
      ranges[kept++] = r;
    }
  }
  ranges.resize(kept);
  return ExcludedRanges{std::move(ranges)};
}

void mask_range_in_place(std::string& text, ByteRange r) {
  const std::size_t n = text.size();
  QB_INVARIANT(r.start <= r.end && r.end <= n &&
                   !(r.start < n && unicode::is_utf8_continuation(text[r.start])) &&
                   !(r.end < n && unicode::is_utf8_continuation(text[r.end])),
               "replacing source bytes with ASCII spaces preserves UTF-8");
  // Most ranges are short code spans, blanked without a loop where sixteen
  // bytes of the text follow their start.
  const std::size_t len = r.end - r.start;
  if (len < 16 && n - r.start >= 16) {
    blank_short_keeping_line_feeds(text.data() + r.start, len);
  } else {
    blank_keeping_line_feeds(text.data() + r.start, len);
  }
}

void mask_ranges_in_place(std::string& text, const std::vector<ByteRange>& ranges) {
  for (const ByteRange& r : ranges) mask_range_in_place(text, r);
}

std::string mask_ranges(std::string_view text, const std::vector<ByteRange>& ranges) {
  std::string out(text);
  mask_ranges_in_place(out, ranges);
  return out;
}

}  // namespace quenbrix::parser
