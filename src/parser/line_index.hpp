// The line index of a note: byte offsets to (line, column, offset) positions
// counted in code points. Only "\n" ends a line; a "\r" is an ordinary
// character of its line.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "parser/parser.hpp"

namespace quenbrix::parser {

// The line starts of a text, in bytes; their code-point offsets are counted
// only when a position first needs them. The index refers to the text it was
// built from, which must outlive it.
struct LineIndex {
  std::uint64_t line_count() const { return lines; }

  // Byte offset of the start of line `line` (< line_count()).
  std::uint64_t line_start(std::uint64_t line) const {
    if (line >= line_starts.size()) list_lines(line, 0);
    return line_starts[line];
  }

  // Code points before the start of line `line` (< line_count()). A text of
  // ASCII only needs no counting; otherwise the lines up to `line` are
  // counted once, so all calls together stay linear in the text.
  std::uint64_t line_char_start(std::uint64_t line) const;

  // Lists line starts until line `line` is listed and one lies past
  // `offset`, or every line is.
  void list_lines(std::uint64_t line, std::uint64_t offset) const;

  std::string_view text;
  bool ascii = true;
  std::uint64_t lines = 1;  // one more than the line feeds
  // The starts of the lines listed so far, from line 0 (0, then just after
  // every "\n"). Lines are listed when a position first needs them, up to
  // the line needed: a note of millions of lines whose facts lie near its
  // start, or that has none, never lists them all.
  mutable std::vector<std::uint64_t> line_starts;
  mutable std::uint64_t listed_to = 0;                     // bytes searched for line feeds so far
  mutable std::vector<std::uint64_t> counted_char_starts;  // lines counted so far
};

// One linear pass over the text, which counts its lines; `text` must
// outlive the index.
LineIndex build_line_index(std::string_view text);

// Whether `text` holds a "\r" that no "\n" follows: a line end for the
// Markdown parser that the line index does not count.
bool has_lone_carriage_return(std::string_view text);

// The lines of `text` as the Markdown parser splits them: a line ends at
// "\n", at "\r\n" and at a lone "\r". Only its line starts are set; the
// headings of a note with old Mac line ends are cut from these lines.
LineIndex build_markdown_line_index(std::string_view text);

// The 0-based line holding byte `offset` (bisection over the line starts).
std::uint64_t line_of(const LineIndex& index, std::uint64_t offset);

// Position of the byte `offset` of `text` (the text the index was built
// from). The offset must be at most the text's length and on a character
// boundary; anything else is an invariant failure.
SourcePosition position_at(const LineIndex& index, std::string_view text, std::uint64_t offset);

// Positions of offsets taken mostly in increasing order: an offset on the
// same line as, and not before, the previous one is counted from that one,
// so many positions on one long line cost one pass over it. Gives exactly
// position_at's results.
class PositionCursor {
 public:
  PositionCursor(const LineIndex& index, std::string_view text) : index_(index), text_(text) {}
  SourcePosition at(std::uint64_t offset);

 private:
  const LineIndex& index_;
  std::string_view text_;
  bool has_last_ = false;
  std::uint64_t last_offset_ = 0;
  std::uint64_t line_end_ = 0;  // start of the next line of the last position, or the text end
  SourcePosition last_;
};

// Line i of `text` without its final "\n" and then without one final "\r".
// `text` is the indexed text or one of the same length and line breaks.
std::string_view line_content(const LineIndex& index, std::string_view text, std::uint64_t i);

}  // namespace quenbrix::parser
