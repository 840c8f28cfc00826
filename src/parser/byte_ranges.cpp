#include "parser/byte_ranges.hpp"

#include <algorithm>
#include <cstring>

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
  ExcludedRanges out;
  out.ranges.reserve(ranges.size());
  for (const ByteRange& r : ranges) {
    if (!out.ranges.empty() && r.start <= out.ranges.back().end) {
      out.ranges.back().end = std::max(out.ranges.back().end, r.end);
    } else {
      out.ranges.push_back(r);
    }
  }
  return out;
}

namespace {

// Blanks [start, end) except "\n": whole stretches between line feeds are
// filled at once.
void blank(char* data, std::size_t start, std::size_t end) {
  while (start < end) {
    const void* nl = std::memchr(data + start, '\n', end - start);
    const std::size_t stop =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - data) : end;
    std::memset(data + start, ' ', stop - start);
    start = stop + 1;
  }
}

}  // namespace

void mask_ranges_in_place(std::string& text, const std::vector<ByteRange>& ranges) {
  const std::size_t n = text.size();
  for (const ByteRange& r : ranges) {
    QB_INVARIANT(r.start <= r.end && r.end <= n &&
                     !(r.start < n && unicode::is_utf8_continuation(text[r.start])) &&
                     !(r.end < n && unicode::is_utf8_continuation(text[r.end])),
                 "replacing source bytes with ASCII spaces preserves UTF-8");
    blank(text.data(), r.start, r.end);
  }
}

std::string mask_ranges(std::string_view text, const std::vector<ByteRange>& ranges) {
  std::string out(text);
  mask_ranges_in_place(out, ranges);
  return out;
}

}  // namespace quenbrix::parser
