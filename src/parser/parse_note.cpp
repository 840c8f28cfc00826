#include "parser/front_matter.hpp"
#include "parser/line_facts.hpp"
#include "parser/line_index.hpp"
#include "parser/markdown_walk.hpp"
#include "parser/math_mask.hpp"
#include "parser/note_assembly.hpp"
#include "parser/parser.hpp"
#include "parser/text_scan.hpp"

namespace quenbrix::parser {

namespace {

std::optional<ByteRange> range_of(const std::optional<FrontMatter>& front) {
  if (!front) return std::nullopt;
  return front->range;
}

// The walk of one text: the engine's, or one over events from `make`.
struct Walker {
  const EventSourceMaker* make = nullptr;
  MarkdownScan operator()(std::string_view parse_text, std::string_view source,
                          const LineIndex& index, bool collect_ranges, bool collect_facts) const {
    if (make == nullptr) {
      return markdown_walk(parse_text, source, index, collect_ranges, collect_facts);
    }
    std::unique_ptr<EventSource> events = (*make)(parse_text);
    return markdown_walk(*events, parse_text, source, index, collect_ranges, collect_facts);
  }
};

NoteFacts parse_note_walked(std::string_view source, const Walker& markdown_walk) {
  const LineIndex index = build_line_index(source);
  std::optional<FrontMatter> front = find_front_matter(source);
  // Display math can hide headings and links: when the note holds display
  // math, the facts come from a second walk over the source with it blanked.
  // Without any, that walk would see the source itself and yield the first
  // walk's facts.
  MarkdownScan first = markdown_walk(source, source, index, true, true);
  // Display math needs "$$": only then are the code ranges kept for masking
  // again (see below).
  std::vector<ByteRange> code_ranges;
  if (find_in(source, "$$", 0) != kNotFound) code_ranges = first.ranges;
  MaskedSource masked = mask_math(source, range_of(front), std::move(first.ranges));
  if (masked.display_math.empty())
    return assemble_note(source, index, std::move(front), masked, std::move(first));

  // The masked copy is dropped while the second walk reads a copy of its
  // own and made again after it, so that a note is never held twice over.
  const std::vector<ByteRange> display = std::move(masked.display_math);
  masked = MaskedSource{};
  MarkdownScan second;
  {
    const std::string blanked = mask_ranges(source, display);
    second = markdown_walk(blanked, source, index, false, true);
  }
  masked = mask_math(source, range_of(front), std::move(code_ranges));
  return assemble_note(source, index, std::move(front), masked, std::move(second));
}

}  // namespace

NoteFacts parse_note(std::string_view source) { return parse_note_walked(source, Walker{}); }

NoteFacts parse_note_with(std::string_view source, const EventSourceMaker& make) {
  return parse_note_walked(source, Walker{&make});
}

std::vector<TagPosition> tag_positions(std::string_view source) {
  const LineIndex index = build_line_index(source);
  const std::optional<FrontMatter> front = find_front_matter(source);
  MarkdownScan scan = markdown_walk(source, source, index, true, false);
  const MaskedSource masked = mask_math(source, range_of(front), std::move(scan.ranges), true);
  return tag_label_positions(masked.masked(), source, index);
}

}  // namespace quenbrix::parser
