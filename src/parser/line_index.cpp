#include "parser/line_index.hpp"

#include <algorithm>

#include "parser/text_scan.hpp"
#include "platform/check.hpp"
#include "unicode/unicode.hpp"

namespace quenbrix::parser {

LineIndex build_line_index(std::string_view text) {
  LineIndex index;
  index.text = text;
  // Most notes are ASCII, and then a line's code-point offset is its byte
  // offset: that is found in the pass that counts the line feeds.
  const LineFeeds line_feeds = count_line_feeds(text);
  index.ascii = line_feeds.ascii;
  index.lines = 1 + line_feeds.count;
  return index;
}

void LineIndex::list_lines(std::uint64_t line, std::uint64_t offset) const {
  if (line_starts.empty()) {
    // Room for every line, but pages are only touched as lines are listed:
    // regrowth would need room for the table twice over.
    line_starts.reserve(lines);
    line_starts.push_back(0);
  }
  // The text is searched a block at a time, so that a line asked for near
  // the start lists little more than the lines before it.
  constexpr std::size_t kBlock = 512;
  std::uint64_t ends[kBlock];
  while (line_starts.size() < lines && listed_to < text.size() &&
         (line_starts.size() <= line || line_starts.back() <= offset)) {
    const std::string_view block = text.substr(listed_to, kBlock);
    const std::size_t found = list_line_feed_ends(block, ends);
    for (std::size_t i = 0; i < found; ++i) line_starts.push_back(listed_to + ends[i]);
    listed_to += block.size();
  }
}

bool has_lone_carriage_return(std::string_view text) {
  for (std::size_t p = 0;; ++p) {
    p = find_byte(text, '\r', p);
    if (p == kNotFound) return false;
    if (p + 1 == text.size() || text[p + 1] != '\n') return true;
  }
}

LineIndex build_markdown_line_index(std::string_view text) {
  LineIndex index;
  index.text = text;
  index.line_starts.push_back(0);
  for (std::size_t p = 0; p < text.size(); ++p) {
    const char c = text[p];
    if (c == '\n' || (c == '\r' && (p + 1 == text.size() || text[p + 1] != '\n'))) {
      index.line_starts.push_back(p + 1);
    }
  }
  index.lines = index.line_starts.size();
  index.listed_to = text.size();
  return index;
}

std::uint64_t LineIndex::line_char_start(std::uint64_t line) const {
  if (ascii) return line_start(line);
  std::vector<std::uint64_t>& counted = counted_char_starts;
  if (counted.empty()) {
    counted.reserve(lines);
    counted.push_back(0);
  }
  // Each line is counted once, as the stretch from its start to the next
  // line's start ("\n" included: it is one code point).
  for (std::size_t j = counted.size(); j <= line; ++j) {
    const std::uint64_t from = line_start(j - 1);
    counted.push_back(counted.back() + count_code_points(text.substr(from, line_start(j) - from)));
  }
  return counted[line];
}

std::uint64_t line_of(const LineIndex& index, std::uint64_t offset) {
  index.list_lines(0, offset);
  auto it = std::upper_bound(index.line_starts.begin(), index.line_starts.end(), offset);
  return static_cast<std::uint64_t>(it - index.line_starts.begin()) - 1;
}

SourcePosition position_at(const LineIndex& index, std::string_view text, std::uint64_t offset) {
  QB_INVARIANT(offset <= text.size() &&
                   !(offset < text.size() && unicode::is_utf8_continuation(text[offset])),
               "source position offset lies on a character boundary of the text");
  const std::uint64_t k = line_of(index, offset);
  const std::uint64_t s = index.line_start(k);
  const std::uint64_t c = count_code_points(text.substr(s, offset - s));
  return SourcePosition{k + 1, c + 1, index.line_char_start(k) + c};
}

SourcePosition PositionCursor::at(std::uint64_t offset) {
  if (has_last_ && offset >= last_offset_ && offset < line_end_ && offset <= text_.size() &&
      (offset == text_.size() || !unicode::is_utf8_continuation(text_[offset]))) {
    const std::uint64_t c = count_code_points(text_.substr(last_offset_, offset - last_offset_));
    last_.column += c;
    last_.offset += c;
    last_offset_ = offset;
    return last_;
  }
  last_ = position_at(index_, text_, offset);
  last_offset_ = offset;
  line_end_ = last_.line < index_.line_count() ? index_.line_start(last_.line) : text_.size() + 1;
  has_last_ = true;
  return last_;
}

std::string_view line_content(const LineIndex& index, std::string_view text, std::uint64_t i) {
  const std::uint64_t start = index.line_start(i);
  std::uint64_t end = i + 1 < index.line_count() ? index.line_start(i + 1) : text.size();
  if (end > start && text[end - 1] == '\n') --end;
  if (end > start && text[end - 1] == '\r') --end;
  return text.substr(start, end - start);
}

}  // namespace quenbrix::parser
