// A CommonMark 0.31.2 pull parser that reports the byte range of every event.
// Its block and inline rules follow pulldown-cmark 0.13 wherever that parser
// departs from CommonMark (white space, footnote definitions, metadata
// blocks, tables, HTML blocks, emphasis flanking): the note facts read from
// its events must match those of notes parsed before.
//
//   markdown::Parser parser(text, markdown::Options::notes());
//   markdown::Event ev;
//   while (parser.next(ev)) { ... ev.start, ev.end ... }
//
// Every event carries the byte range [start, end) of its element in the input;
// the Start and End event of one element carry the same range, the element's
// full extent with its delimiters (a code span's range includes its
// backticks, a fenced block's runs from the opening through the closing
// fence, an inline link's from "[" through ")"). Ranges lie inside the text
// and on UTF-8 character boundaries; starts never decrease in document order;
// Start and End events are balanced.
//
// The engine knows nothing of notes. It copies no text except where escapes
// or entity references must be decoded: string views in an event point either
// into the input or into storage owned by the Parser, and stay valid for the
// Parser's lifetime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quenbrix::markdown {

struct Options {
  bool tables = false;
  bool footnotes = false;
  bool strikethrough = false;
  bool tasklists = false;
  bool yaml_metadata = false;  // "---" where a block starts ... "---" or "..."

  // Plain CommonMark: every extension off.
  static Options commonmark() { return {}; }
  // The set the note parser uses: tables, footnotes, strikethrough, task lists
  // and YAML-style metadata blocks.
  static Options notes() { return {true, true, true, true, true}; }
};

enum class EventKind : std::uint8_t {
  Start,              // an element with children opens; see Tag
  End,                // the matching close; same tag and range as its Start
  Text,               // literal text (escapes and entities decoded)
  Code,               // inline code span; text = its content per CommonMark
  InlineHtml,         // raw inline HTML
  Html,               // one line's worth of an HTML block's content
  FootnoteReference,  // [^label]; text = label
  SoftBreak,
  HardBreak,
  Rule,            // thematic break
  TaskListMarker,  // [ ] or [x]; checked says which
};

enum class Tag : std::uint8_t {
  None,
  Paragraph,
  Heading,  // level = 1..6, setext says which syntax
  BlockQuote,
  CodeBlock,  // fenced says which; info = fence info string
  HtmlBlock,
  List,  // ordered, start_number, tight
  Item,
  FootnoteDefinition,  // text = label
  Table,
  TableHead,
  TableRow,
  TableCell,
  Emphasis,
  Strong,
  Strikethrough,
  Link,           // link_type, dest, title
  Image,          // link_type, dest, title
  MetadataBlock,  // YAML-style block
};

enum class LinkType : std::uint8_t {
  Inline,     // [text](dest "title")
  Reference,  // [text][label]
  Collapsed,  // [label][]
  Shortcut,   // [label]
  Autolink,   // <scheme:...>
  Email,      // <user@host>
};

enum class Alignment : std::uint8_t { None, Left, Center, Right };

struct Event {
  EventKind kind = EventKind::Text;
  Tag tag = Tag::None;    // for Start and End
  std::size_t start = 0;  // byte range in the input
  std::size_t end = 0;
  std::string_view text;  // Text, Code, InlineHtml, Html, FootnoteReference,
                          // FootnoteDefinition label
  // Tag-specific attributes (meaningful on both Start and End).
  std::uint8_t level = 0;                 // Heading
  bool setext = false;                    // Heading
  bool fenced = false;                    // CodeBlock
  std::string_view info;                  // CodeBlock (fenced)
  bool ordered = false;                   // List
  std::uint64_t start_number = 0;         // List (ordered)
  bool tight = false;                     // List
  bool checked = false;                   // TaskListMarker
  LinkType link_type = LinkType::Inline;  // Link, Image
  std::string_view dest;                  // Link, Image: processed destination
  std::string_view title;                 // Link, Image
  Alignment alignment = Alignment::None;  // TableCell
  bool header = false;                    // TableCell: inside TableHead
};

class Parser {
 public:
  Parser(std::string_view text, Options options);
  ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Fills `event` with the next event and returns true, or returns false at
  // the end of the document.
  bool next(Event& event);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quenbrix::markdown
