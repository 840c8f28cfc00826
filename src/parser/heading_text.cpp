/*
 * Cuts a heading's text out of the source bytes. An OpenHeading is built or reopened at the
 * heading's start offset. While the walk is inside the heading, record() is called with each
 * event's start, keeping the smallest start per line. heading_text is then called with the
 * element's end offset. If the first line, from the heading's column past any spaces, begins with
 * "#", the ATX marker and any closing sequence are cut. Otherwise the lines above the setext
 * underline are joined, each cut at its recorded start.
 */
#include "parser/heading_text.hpp"

#include <algorithm>

#include "parser/patterns.hpp"
#include "parser/text_scan.hpp"
#include "unicode/unicode.hpp"

namespace quenbrix::parser {

OpenHeading::OpenHeading(const LineIndex& index, std::uint64_t start_offset, std::uint8_t lvl) {
  reopen(index, start_offset, lvl);
}

// `first_line_recorded` starts at the heading's own start, so an event on that line can only move
// it earlier. On the last line, `first_line_end` becomes kNoRecordedStart, so record()'s range
// test still accepts every later offset on that line.
void OpenHeading::reopen(const LineIndex& index, std::uint64_t start_offset, std::uint8_t lvl) {
  start = start_offset;
  level = lvl;
  first_line = line_of(index, start_offset);
  first_line_recorded = start_offset;
  later_starts.clear();
  first_line_start = index.line_start(first_line);
  first_line_end =
      first_line + 1 < index.line_count() ? index.line_start(first_line + 1) : kNoRecordedStart;
}

void OpenHeading::record(const LineIndex& index, std::uint64_t offset) {
  if (first_line_start <= offset && offset < first_line_end) {
    first_line_recorded = std::min(first_line_recorded, offset);
    return;
  }
  const std::uint64_t line = line_of(index, offset);
  if (line <= first_line) return;  // the first line was handled above
  const std::uint64_t later = line - first_line - 1;
  if (later >= later_starts.size()) later_starts.resize(later + 1, kNoRecordedStart);
  later_starts[later] = std::min(later_starts[later], offset);
}

// Slot 0 is the first line; slot k reads `later_starts[k-1]`. A line past the recorded ones has no
// start.
std::uint64_t OpenHeading::recorded_start(std::uint64_t slot) const {
  if (slot == 0) return first_line_recorded;
  return slot - 1 < later_starts.size() ? later_starts[slot - 1] : kNoRecordedStart;
}

namespace {

// `h` is the offset of the first "#". Fewer than `level` bytes after it, or a continuation byte
// right after the marker, yield empty text rather than a cut through a character.
std::string atx_text(std::string_view line, std::size_t h, std::uint8_t level) {
  if (line.size() - h < level) return {};
  if (h + level < line.size() && unicode::is_utf8_continuation(line[h + level])) return {};
  std::string_view rest = line.substr(h + level);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  // The closing sequence ends in "#" before any trailing blanks: without
  // one the pattern cannot match, and most headings have none.
  std::size_t last = rest.size();
  while (last > 0 && (rest[last - 1] == ' ' || rest[last - 1] == '\t')) --last;
  re2::StringPiece m;
  if (last > 0 && rest[last - 1] == '#' &&
      CLOSING_HEADING_RE().Match(rest, 0, rest.size(), re2::RE2::UNANCHORED, &m, 1)) {
    // The pattern ends with "$", so the match is a suffix of `rest`.
    rest = rest.substr(0, static_cast<std::size_t>(m.data() - rest.data()));
  }
  return std::string(trim_white_space_end(rest));
}

std::string setext_text(std::string_view source, const LineIndex& index, const OpenHeading& heading,
                        std::uint64_t end, std::size_t col) {
  // `last` is the element's final byte, clamped to the source; its line is treated as the
  // underline. Only the lines from `first_line` up to that line form the text, so an element
  // ending on its first line has no text.
  const std::uint64_t last = end == 0 ? 0 : std::min<std::uint64_t>(end - 1, source.size());
  const std::uint64_t underline = line_of(index, last);
  const std::uint64_t first = heading.first_line;
  if (first >= underline) return {};
  std::string joined;
  for (std::uint64_t j = first; j < underline; ++j) {
    const std::uint64_t line_start = index.line_start(j);
    const std::string_view content = line_content(index, source, j);
    const std::uint64_t slot = j - first;
    std::size_t s;  // relative to the line start
    if (const std::uint64_t recorded = heading.recorded_start(slot); recorded != kNoRecordedStart) {
      s = recorded - line_start;
    } else {
      // With no recorded start, the line loses its first `col` bytes only when they are all blanks
      // or ">". Otherwise the whole line is kept.
      const std::size_t limit = std::min(col, content.size());
      s = limit;
      for (std::size_t i = 0; i < limit; ++i) {
        const char c = content[i];
        if (c != ' ' && c != '\t' && c != '>') {
          s = 0;
          break;
        }
      }
    }
    s = std::min(s, content.size());
    // An event that starts in blanked display math may start inside a
    // character of the source; never cut the source there.
    while (s > 0 && s < content.size() && unicode::is_utf8_continuation(content[s])) --s;
    while (s > 0 && content[s - 1] == '\\') --s;
    if (j != first) joined.push_back('\n');
    joined.append(content.substr(s));
  }
  return std::string(trim_white_space(joined));
}

}  // namespace

std::string heading_text(std::string_view source, const LineIndex& index,
                         const OpenHeading& heading, std::uint64_t end) {
  // `col` is the heading start's column in its first line. A "#" reached after skipping spaces
  // from there selects the ATX rule.
  const std::uint64_t l0 = heading.first_line;
  const std::string_view line = line_content(index, source, l0);
  const std::size_t col = heading.start - index.line_start(l0);
  std::size_t p = std::min(col, line.size());
  while (p < line.size() && line[p] == ' ') ++p;
  if (p < line.size() && line[p] == '#') return atx_text(line, p, heading.level);
  return setext_text(source, index, heading, end, col);
}

}  // namespace quenbrix::parser
