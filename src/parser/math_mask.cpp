#include "parser/math_mask.hpp"

#include <algorithm>
#include <iterator>

#include "parser/text_scan.hpp"

namespace quenbrix::parser {

namespace {

// Whether some line of content [from, to) that both follows and is ended by
// a "\n" of the content is empty or holds only spaces, tabs and "\r".
bool has_inner_blank_line(std::string_view text, std::size_t from, std::size_t to) {
  std::size_t nl = find_byte(text, '\n', from, to);
  while (nl != kNotFound) {
    const std::size_t next = find_byte(text, '\n', nl + 1, to);
    if (next == kNotFound) return false;
    bool blank = true;
    for (std::size_t i = nl + 1; i < next; ++i) {
      const char c = text[i];
      if (c != ' ' && c != '\t' && c != '\r') {
        blank = false;
        break;
      }
    }
    if (blank) return true;
    nl = next;
  }
  return false;
}

// Offsets of the "$$" markers, found left to right without overlap.
std::vector<std::size_t> double_dollar_markers(std::string_view masked) {
  std::vector<std::size_t> markers;
  for (std::size_t p = find_in(masked, "$$", 0); p != kNotFound; p = find_in(masked, "$$", p + 2)) {
    markers.push_back(p);
  }
  return markers;
}

std::vector<ByteRange> pair_display_math(std::string_view masked,
                                         const std::vector<std::size_t>& markers) {
  std::vector<ByteRange> display;
  const std::size_t n = markers.size();
  const bool check_blank_lines = n % 2 == 1;
  std::size_t i = 0;
  while (i + 1 < n) {
    const std::size_t a = markers[i];
    const std::size_t b = markers[i + 1];
    if (check_blank_lines && has_inner_blank_line(masked, a + 2, b)) {
      i += 1;
      continue;
    }
    display.push_back(ByteRange{a, b + 2});
    i += 2;
  }
  return display;
}

}  // namespace

MaskedSource mask_math(std::string_view source, std::optional<ByteRange> front_matter,
                       std::vector<ByteRange> walk_ranges) {
  std::vector<ByteRange> all = std::move(walk_ranges);
  if (front_matter) all.push_back(*front_matter);

  MaskedSource out;
  out.source = source;
  // Masking only ever turns bytes into spaces: without a "$" in the source
  // there is no math, and without ranges besides the text stays as it is.
  const bool has_dollar = find_byte(source, '$', 0) != kNotFound;
  if (all.empty() && !has_dollar) return out;

  // The code and front matter ranges are merged first, so that each byte is
  // blanked at most once; merging them again with the math spans at the end
  // gives the same ranges as merging everything at once.
  ExcludedRanges code = merge_ranges(std::move(all));
  std::string& masked = out.blanked.emplace(source);
  mask_ranges_in_place(masked, code.ranges);
  if (!has_dollar) {
    out.excluded = std::move(code);
    return out;
  }

  const std::vector<std::size_t> markers = double_dollar_markers(masked);
  out.display_math = pair_display_math(masked, markers);

  std::vector<ByteRange> spans;
  // "$$" spans: consecutive markers paired from left to right, no blank-line
  // rule.
  for (std::size_t i = 0; i + 1 < markers.size(); i += 2) {
    spans.push_back(ByteRange{markers[i], markers[i + 1] + 2});
  }
  mask_ranges_in_place(masked, spans);
  const std::size_t pair_spans = spans.size();
  // "$" spans: two dollars on one line, not adjacent. The end of the line
  // is searched once per line, not once per dollar.
  std::size_t e = 0;
  for (std::size_t p = 0;;) {
    const std::size_t r = find_byte(masked, '$', p);
    if (r == kNotFound) break;
    if (r >= e) {
      e = find_byte(masked, '\n', r + 1);
      if (e == kNotFound) e = masked.size();
    }
    const std::size_t c = find_byte(masked, '$', r + 1, e);
    if (c == kNotFound) {
      p = r + 1;
    } else if (c == r + 1) {
      p = r + 2;
    } else {
      spans.push_back(ByteRange{r, c + 1});
      mask_range_in_place(masked, spans.back());
      p = c + 1;
    }
  }

  if (spans.empty()) {
    out.excluded = std::move(code);
    return out;
  }
  // Three lists each in order, the code ranges, the "$$" spans and the "$"
  // spans, are merged in linear time rather than sorted: a note of formulas
  // holds thousands of spans.
  const auto before = [](const ByteRange& a, const ByteRange& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  };
  std::inplace_merge(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(pair_spans),
                     spans.end(), before);
  std::vector<ByteRange> all_spans;
  all_spans.reserve(spans.size() + code.ranges.size());
  std::merge(code.ranges.begin(), code.ranges.end(), spans.begin(), spans.end(),
             std::back_inserter(all_spans), before);
  out.excluded = merge_ranges(std::move(all_spans));
  return out;
}

}  // namespace quenbrix::parser
