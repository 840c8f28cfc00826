#include "parser/line_facts.hpp"

#include "parser/patterns.hpp"
#include "parser/text_scan.hpp"
#include "unicode/ascii.hpp"

namespace quenbrix::parser {

namespace {

// The ASCII white space of the patterns' [[:space:]].
bool is_tag_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_label_start(char c) { return unicode::is_ascii_alpha(c) || c == '_'; }
bool is_label_char(char c) {
  return is_label_start(c) || unicode::is_ascii_digit(c) || c == '/' || c == '-';
}
bool is_anchor_char(char c) { return unicode::is_ascii_alnum(c) || c == '-'; }

}  // namespace

std::string_view block_id_anchor(std::string_view line) {
  // BLOCK_ID_RE found without the regex engine. Its anchor is followed only
  // by blanks up to the line's end and holds no "^", so it can only be the
  // whole run of anchor characters before the closing blanks.
  std::size_t end = line.size();
  while (end > 0 && is_tag_space(line[end - 1])) --end;
  std::size_t start = end;
  while (start > 0 && is_anchor_char(line[start - 1])) --start;
  if (start == end || start == 0 || line[start - 1] != '^') return {};
  const std::size_t caret = start - 1;
  if (caret > 0 && !is_tag_space(line[caret - 1])) return {};
  return line.substr(start, end - start);
}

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
    const std::uint64_t s = index.line_start(i);
    const std::string_view line = line_content(index, masked, i);
    p = i + 1 < index.line_count() ? index.line_start(i + 1) : masked.size();

    if (const std::string_view anchor = block_id_anchor(line); !anchor.empty()) {
      const std::uint64_t at = s + static_cast<std::uint64_t>(anchor.data() - line.data());
      block_ids.push_back(BlockId{std::string(anchor), cursor.at(at)});
    }
    re2::StringPiece groups[3];
    if (find_in(line, "[^", 0) != kNotFound &&
        FOOTNOTE_RE().Match(line, 0, line.size(), re2::RE2::ANCHOR_START, groups, 3)) {
      const std::string_view body(groups[2].data(), groups[2].size());
      footnotes.push_back(Footnote{std::string(groups[1].data(), groups[1].size()),
                                   std::string(trim_white_space(body)), cursor.at(s)});
    }
  }
}

}  // namespace quenbrix::parser
