#include "parser/line_facts.hpp"

#include "parser/patterns.hpp"
#include "parser/text_scan.hpp"

namespace quenbrix::parser {

bool TagMatches::advance() {
  // A match is "#" after a line start or a space, so the pattern is only
  // tried, anchored, where a "#" is: from the byte before it (the space) or,
  // at the text's start, from the "#" itself. The first "#" that yields a
  // match gives the leftmost match, as a search from pos_ would.
  while (pos_ <= masked_.size()) {
    const std::size_t hash = find_byte(masked_, '#', pos_);
    if (hash == kNotFound) break;
    const std::size_t from = hash > pos_ ? hash - 1 : hash;
    re2::StringPiece groups[2];
    if (TAG_RE().Match(masked_, from, masked_.size(), re2::RE2::ANCHOR_START, groups, 2)) {
      label_ = std::string_view(groups[1].data(), groups[1].size());
      // A match always holds at least "#" and one label character, so the
      // next search starts strictly later.
      pos_ = static_cast<std::size_t>(groups[0].data() + groups[0].size() - masked_.data());
      return true;
    }
    pos_ = hash + 1;
  }
  pos_ = masked_.size() + 1;
  return false;
}

std::optional<std::string> TagMatches::next_tag_label() {
  if (!advance()) return std::nullopt;
  return std::string(label_);
}

std::optional<TagPosition> TagMatches::next_tag_position(PositionCursor& positions) {
  if (!advance()) return std::nullopt;
  const auto offset = static_cast<std::uint64_t>(label_.data() - masked_.data());
  return TagPosition{std::string(label_), positions.at(offset).offset};
}

std::vector<std::string> tag_labels(std::string_view masked) {
  std::vector<std::string> out;
  TagMatches m(masked);
  while (auto label = m.next_tag_label()) out.push_back(std::move(*label));
  return out;
}

std::vector<TagPosition> tag_label_positions(std::string_view masked, std::string_view source,
                                             const LineIndex& index) {
  std::vector<TagPosition> out;
  PositionCursor positions(index, source);
  TagMatches m(masked);
  while (auto tag = m.next_tag_position(positions)) out.push_back(std::move(*tag));
  return out;
}

void scan_block_ids_and_footnotes(std::string_view masked, std::string_view source,
                                  const LineIndex& index, std::vector<BlockId>& block_ids,
                                  std::vector<Footnote>& footnotes) {
  // Every line holding "[^" also holds "^", so visiting the lines that hold
  // a "^" visits every candidate line exactly once.
  PositionCursor cursor(index, source);
  std::size_t p = 0;
  for (;;) {
    const std::size_t caret = find_byte(masked, '^', p);
    if (caret == kNotFound) break;
    const std::uint64_t i = line_of(index, caret);
    const std::uint64_t s = index.line_starts[i];
    const std::string_view line = line_content(index, masked, i);
    p = i + 1 < index.line_count() ? index.line_starts[i + 1] : masked.size();

    re2::StringPiece groups[3];
    if (BLOCK_ID_RE().Match(line, 0, line.size(), re2::RE2::UNANCHORED, groups, 2)) {
      const std::uint64_t at = s + static_cast<std::uint64_t>(groups[1].data() - line.data());
      block_ids.push_back(BlockId{std::string(groups[1].data(), groups[1].size()),
                                  cursor.at(at)});
    }
    if (find_in(line, "[^", 0) != kNotFound &&
        FOOTNOTE_RE().Match(line, 0, line.size(), re2::RE2::ANCHOR_START, groups, 3)) {
      const std::string_view body(groups[2].data(), groups[2].size());
      footnotes.push_back(Footnote{std::string(groups[1].data(), groups[1].size()),
                                   std::string(trim_white_space(body)),
                                   cursor.at(s)});
    }
  }
}

}  // namespace quenbrix::parser
