#include "parser/line_facts.hpp"

#include "parser/patterns.hpp"
#include "parser/text_scan.hpp"
#include "unicode/ascii.hpp"

namespace quenbrix::parser {

namespace {

// The ASCII white space of the tag pattern's [[:space:]].
bool is_tag_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_label_start(char c) { return unicode::is_ascii_alpha(c) || c == '_'; }
bool is_label_char(char c) {
  return is_label_start(c) || unicode::is_ascii_digit(c) || c == '/' || c == '-';
}

}  // namespace

bool TagMatches::advance() {
  // The leftmost match of TAG_RE searched from pos_, found without the
  // regex engine: a match is "#" after a line start or after ASCII white
  // space that lies at or after pos_, followed by a label. The first "#"
  // that opens a label gives the leftmost match.
  const std::size_t size = masked_.size();
  while (pos_ <= size) {
    const std::size_t hash = find_byte(masked_, '#', pos_);
    if (hash == kNotFound) break;
    const bool opens =
        hash == 0 || masked_[hash - 1] == '\n' || (hash > pos_ && is_tag_space(masked_[hash - 1]));
    if (opens && hash + 1 < size && is_label_start(masked_[hash + 1])) {
      std::size_t end = hash + 2;
      while (end < size && is_label_char(masked_[end])) ++end;
      label_ = masked_.substr(hash + 1, end - hash - 1);
      // A match always holds at least "#" and one label character, so the
      // next search starts strictly later.
      pos_ = end;
      return true;
    }
    pos_ = hash + 1;
  }
  pos_ = size + 1;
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
      block_ids.push_back(BlockId{std::string(groups[1].data(), groups[1].size()), cursor.at(at)});
    }
    if (find_in(line, "[^", 0) != kNotFound &&
        FOOTNOTE_RE().Match(line, 0, line.size(), re2::RE2::ANCHOR_START, groups, 3)) {
      const std::string_view body(groups[2].data(), groups[2].size());
      footnotes.push_back(Footnote{std::string(groups[1].data(), groups[1].size()),
                                   std::string(trim_white_space(body)), cursor.at(s)});
    }
  }
}

}  // namespace quenbrix::parser
