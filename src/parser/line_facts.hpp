// Facts found by pattern over the masked text: tags, block ids and
// footnotes. Matching reads the masked text; positions are taken against the
// source, which has the same length and line breaks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/line_index.hpp"
#include "parser/parser.hpp"

namespace quenbrix::parser {

// Iterates over the tag matches of a masked text from left to right without
// overlap, each search starting where the previous match ended.
class TagMatches {
 public:
  explicit TagMatches(std::string_view masked) : masked_(masked) {}
  // The next match's label, or nothing at the end.
  std::optional<std::string> next_tag_label();
  // The next match's label with the code-point offset of its first character
  // in the source (taken through `positions`, a cursor over the source).
  std::optional<TagPosition> next_tag_position(PositionCursor& positions);

 private:
  // Advances to the next match; false at the end.
  bool advance();
  std::string_view masked_;
  std::size_t pos_ = 0;
  std::string_view label_;
};

// Every tag label of the masked text, in order, repeats kept.
std::vector<std::string> tag_labels(std::string_view masked);

// Every tag with the code-point offset of its label in the source.
std::vector<TagPosition> tag_label_positions(std::string_view masked, std::string_view source,
                                             const LineIndex& index);

// The anchor of the block id that ends `line` (a line without its break),
// exactly as BLOCK_ID_RE's group 1 would give it, found by reading the
// line's end; empty when there is none.
std::string_view block_id_anchor(std::string_view line);

// Block ids and footnotes, line by line; only lines holding "^" are matched.
void scan_block_ids_and_footnotes(std::string_view masked, std::string_view source,
                                  const LineIndex& index, std::vector<BlockId>& block_ids,
                                  std::vector<Footnote>& footnotes);

}  // namespace quenbrix::parser
