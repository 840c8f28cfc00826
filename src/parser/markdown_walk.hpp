// The one place where the note parser looks at Markdown structure: a walk
// over the Markdown engine's events that collects code and metadata ranges,
// heading candidates and inline-link candidates.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/markdown.hpp"
#include "parser/byte_ranges.hpp"
#include "parser/line_index.hpp"
#include "parser/parser.hpp"

namespace quenbrix::parser {

struct HeadingCandidate {
  std::string text;        // raw source text of the heading, markers removed
  std::uint64_t line = 0;  // 0-based line of the heading's first byte
  std::uint8_t level = 1;
  friend bool operator==(const HeadingCandidate&, const HeadingCandidate&) = default;
};

struct LinkCandidate {
  std::string url;          // destination as the engine processed it
  std::string text;         // text, code text, breaks as " ", image alt text
  std::uint64_t start = 0;  // the link's "["
  std::uint64_t end = 0;    // just after its ")"
  friend bool operator==(const LinkCandidate&, const LinkCandidate&) = default;
};

struct MarkdownScan {
  std::vector<ByteRange> ranges;           // code spans, code and metadata blocks
  std::vector<HeadingCandidate> headings;  // document order
  std::vector<LinkCandidate> links;        // document order, inline links that
                                           // may name a note (may_name_note)
};

// Walks the Markdown engine's events over `parse_text` (the source, or the
// source with display math blanked: same length and line starts). Heading
// text is always cut from `source`, from its lines as the Markdown parser
// splits them (a lone "\r" ends one), while a heading's `line` counts
// "\n" only. With collect_ranges false `ranges` stays empty; with
// collect_facts false `headings` and `links` stay empty.
MarkdownScan markdown_walk(std::string_view parse_text, std::string_view source,
                           const LineIndex& index, bool collect_ranges, bool collect_facts);

// Where the walk's events come from. The note parser uses the Markdown
// engine; a test harness may supply the events of another parser for the
// same text, so that both can be compared through the facts they yield.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Fills `event` with the next event of the text and returns true, or
  // returns false at its end. Views in `event` stay valid until the source
  // is destroyed.
  virtual bool next(markdown::Event& event) = 0;
};

// The same walk over events that `events` yields for `parse_text`.
MarkdownScan markdown_walk(EventSource& events, std::string_view parse_text,
                           std::string_view source, const LineIndex& index, bool collect_ranges,
                           bool collect_facts);

// Makes the event source of one text that the walk reads.
using EventSourceMaker = std::function<std::unique_ptr<EventSource>(std::string_view parse_text)>;

// parse_note with every walk's events taken from `make` instead of the
// engine.
NoteFacts parse_note_with(std::string_view source, const EventSourceMaker& make);

}  // namespace quenbrix::parser
