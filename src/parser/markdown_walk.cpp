#include "parser/markdown_walk.hpp"

#include "markdown/markdown.hpp"
#include "parser/heading_text.hpp"
#include "parser/links.hpp"

namespace quenbrix::parser {

namespace md = quenbrix::markdown;

namespace {

constexpr std::uint32_t tag_bit(md::Tag tag) {
  return std::uint32_t{1} << static_cast<unsigned>(tag);
}

// The starts and ends the walk acts on; every other start or end, and every
// event but a code span, matters only inside a heading or a kept link.
constexpr std::uint32_t kTagsOfNote = tag_bit(md::Tag::Heading) | tag_bit(md::Tag::CodeBlock) |
                                      tag_bit(md::Tag::MetadataBlock) | tag_bit(md::Tag::Link);
static_assert(static_cast<unsigned>(md::Tag::MetadataBlock) < 32);

struct OpenBlock {
  std::uint64_t start = 0;
  bool open = false;
};

class EngineEvents final : public EventSource {
 public:
  explicit EngineEvents(std::string_view text) : parser_(text, md::Options::notes()) {}
  bool next(md::Event& event) override { return parser_.next(event); }

 private:
  md::Parser parser_;
};

// One body for both event sources; the engine's is final, so its calls are
// direct.
template <class Source>
MarkdownScan walk(Source& parser, std::string_view parse_text, std::string_view source,
                  const LineIndex& index, bool collect_ranges, bool collect_facts) {
  MarkdownScan scan;
  // Most notes hold a few code spans: room for them saves regrowing.
  if (collect_ranges) scan.ranges.reserve(32);
  md::Event ev;
  // The open heading, reused from one heading to the next; and the open
  // inline link: its start, and whether it is kept, its candidate then the
  // last of scan.links. A link whose url has a scheme is never a fact, so
  // it is not kept, but it stays open so that no link inside it is taken.
  // Neither opens when facts are not collected.
  OpenHeading heading;
  bool in_heading = false;
  // Heading text is cut from the lines the Markdown parser saw, which also
  // end at a lone "\r"; a heading's `line` still counts "\n" only. Most
  // notes hold no lone "\r", and then both are the line index. Looked at
  // when the first heading opens.
  const LineIndex* heading_lines = nullptr;
  LineIndex markdown_lines;
  bool in_link = false;
  bool keep_link = false;
  std::uint64_t link_start = 0;
  OpenBlock code_block;
  OpenBlock metadata_block;

  while (parser.next(ev)) {
    // Most events are text and the starts and ends of paragraphs, items and
    // emphasis: one test, computed without branches and nearly always false,
    // passes them by, where the switch below would mispredict on them.
    const bool start_or_end = ev.kind == md::EventKind::Start || ev.kind == md::EventKind::End;
    const bool of_note = (start_or_end & ((kTagsOfNote >> static_cast<unsigned>(ev.tag)) & 1)) |
                         (ev.kind == md::EventKind::Code);
    if (!(of_note | in_heading | keep_link)) continue;
    const bool is_start = ev.kind == md::EventKind::Start;

    if (in_heading && ev.start < ev.end &&
        !(ev.kind == md::EventKind::End && ev.tag == md::Tag::Heading)) {
      heading.record(*heading_lines, ev.start);
    }

    switch (ev.kind) {
      case md::EventKind::Start:
      case md::EventKind::End:
        switch (ev.tag) {
          case md::Tag::Heading:
            if (!collect_facts) break;
            if (is_start) {
              if (heading_lines == nullptr) {
                heading_lines = &index;
                if (has_lone_carriage_return(parse_text)) {
                  markdown_lines = build_markdown_line_index(parse_text);
                  heading_lines = &markdown_lines;
                }
              }
              heading.reopen(*heading_lines, ev.start, ev.level);
              in_heading = true;
            } else if (in_heading) {
              const std::uint64_t line =
                  heading_lines == &index ? heading.first_line : line_of(index, heading.start);
              scan.headings.push_back(HeadingCandidate{
                  heading_text(source, *heading_lines, heading, ev.end), line, heading.level});
              in_heading = false;
            }
            break;
          case md::Tag::CodeBlock:
          case md::Tag::MetadataBlock: {
            if (!collect_ranges) break;
            OpenBlock& block = ev.tag == md::Tag::CodeBlock ? code_block : metadata_block;
            if (is_start) {
              block = OpenBlock{ev.start, true};
            } else if (block.open) {
              scan.ranges.push_back(ByteRange{block.start, ev.end});
              block.open = false;
            }
            break;
          }
          case md::Tag::Link:
            if (!collect_facts) break;
            if (is_start) {
              if (ev.link_type == md::LinkType::Inline && !in_link) {
                in_link = true;
                link_start = ev.start;
                keep_link = may_name_note(ev.dest);
                if (keep_link) {
                  scan.links.push_back(
                      LinkCandidate{std::string(ev.dest), std::string(), ev.start, 0});
                }
              }
            } else if (in_link && link_start == ev.start) {
              if (keep_link) scan.links.back().end = ev.end;
              in_link = keep_link = false;
            }
            break;
          default:
            break;
        }
        break;
      case md::EventKind::Code:
        if (collect_ranges) scan.ranges.push_back(ByteRange{ev.start, ev.end});
        if (keep_link) scan.links.back().text.append(ev.text);
        break;
      case md::EventKind::Text:
        if (keep_link) scan.links.back().text.append(ev.text);
        break;
      case md::EventKind::SoftBreak:
      case md::EventKind::HardBreak:
        if (keep_link) scan.links.back().text.push_back(' ');
        break;
      default:
        break;
    }
  }
  // A link the events never closed yields no candidate.
  if (keep_link) scan.links.pop_back();
  return scan;
}

}  // namespace

MarkdownScan markdown_walk(std::string_view parse_text, std::string_view source,
                           const LineIndex& index, bool collect_ranges, bool collect_facts) {
  EngineEvents events(parse_text);
  return walk(events, parse_text, source, index, collect_ranges, collect_facts);
}

MarkdownScan markdown_walk(EventSource& events, std::string_view parse_text,
                           std::string_view source, const LineIndex& index, bool collect_ranges,
                           bool collect_facts) {
  return walk(events, parse_text, source, index, collect_ranges, collect_facts);
}

}  // namespace quenbrix::parser
