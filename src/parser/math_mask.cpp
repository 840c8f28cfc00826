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

// Appends [start, end) to ranges that come in order of start, merged into
// the last one where the two overlap or touch: masking and merging give the
// same as with the ranges apart, and a note of formulas side by side holds
// one range instead of millions.
void append_merged(std::vector<ByteRange>& ranges, ByteRange r) {
  if (!ranges.empty() && r.start <= ranges.back().end) {
    ranges.back().end = std::max(ranges.back().end, r.end);
  } else {
    ranges.push_back(r);
  }
}

// The "$$" markers, found left to right without overlap, one at a time:
// a note of dollars holds millions, and none needs keeping.
class DoubleDollars {
 public:
  explicit DoubleDollars(std::string_view masked) : masked_(masked) {}
  bool next(std::size_t& at) {
    at = find_in(masked_, "$$", from_);
    if (at == kNotFound) return false;
    from_ = at + 2;
    return true;
  }

 private:
  std::string_view masked_;
  std::size_t from_ = 0;
};

std::size_t count_double_dollars(std::string_view masked) {
  std::size_t n = 0;
  DoubleDollars markers(masked);
  for (std::size_t at; markers.next(at);) ++n;
  return n;
}

}  // namespace

MaskedSource mask_math(std::string_view source, std::optional<ByteRange> front_matter,
                       std::vector<ByteRange> walk_ranges, bool text_only) {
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
  if (text_only) code.ranges = {};
  if (!has_dollar) {
    out.excluded = std::move(code);
    return out;
  }

  // Display math pairs markers from the left; with an odd count of them,
  // a pair around a blank line is passed over and its closer opens the next
  // pair. The "$$" spans pair consecutive markers from left to right, with
  // no blank-line rule. Both are found in one pass over the markers.
  // The text alone needs no display math, and its "$$" spans are blanked
  // as they are found: the scan goes on after each one's end.
  const bool check_blank_lines = !text_only && count_double_dollars(masked) % 2 == 1;
  std::vector<ByteRange> spans;
  {
    DoubleDollars markers(masked);
    std::size_t display_open = kNotFound, span_open = kNotFound;
    for (std::size_t at; markers.next(at);) {
      if (!text_only) {
        if (display_open == kNotFound) {
          display_open = at;
        } else if (check_blank_lines && has_inner_blank_line(masked, display_open + 2, at)) {
          display_open = at;
        } else {
          append_merged(out.display_math, ByteRange{display_open, at + 2});
          display_open = kNotFound;
        }
      }
      if (span_open == kNotFound) {
        span_open = at;
        continue;
      }
      const ByteRange span{span_open, at + 2};
      span_open = kNotFound;
      if (text_only)
        mask_range_in_place(masked, span);
      else
        append_merged(spans, span);
    }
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
      mask_range_in_place(masked, ByteRange{r, c + 1});
      if (!text_only) spans.push_back(ByteRange{r, c + 1});
      p = c + 1;
    }
  }

  if (spans.empty() || text_only) {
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
