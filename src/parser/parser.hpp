// The note parser: turns the text of one Markdown note into its NoteFacts
// (tags, links, headings with unique slugs and section ends, block ids,
// footnotes, front matter, title).
//
//   quenbrix::parser::NoteFacts facts = quenbrix::parser::parse_note(text);
//
// Every string in the records is owned UTF-8; none refers back into the
// source. Positions count code points (SourcePosition); only "\n" ends a line.
// parse_note and tag_positions are pure and reentrant: they may run on many
// threads at once. Their only shared values are four compiled patterns, built
// once per process on first use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrix::parser {

// Where something starts in a note: line from 1, column from 1 counted in
// code points from the line start, offset from 0 counted in code points from
// the text start (an index into the Python str the note came from).
struct SourcePosition {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  std::uint64_t offset = 0;
  friend bool operator==(const SourcePosition&, const SourcePosition&) = default;
};

// One link of a note. kind is "wiki", "embed" or "md". fragment and alias are
// never empty when present; for an "md" link alias is the link text.
struct NoteLink {
  std::string raw;
  std::string kind;
  std::string target;
  std::optional<std::string> fragment;
  std::optional<std::string> alias;
  SourcePosition position;
  friend bool operator==(const NoteLink&, const NoteLink&) = default;
};

// One heading. Lines are 0-based; the section is [start_line, end_line).
struct Heading {
  std::uint8_t level = 1;
  std::string text;
  std::string slug;
  std::uint64_t start_line = 0;
  std::uint64_t end_line = 0;
  friend bool operator==(const Heading&, const Heading&) = default;
};

// A block anchor "^id"; position is that of the character after the "^".
struct BlockId {
  std::string anchor;
  SourcePosition position;
  friend bool operator==(const BlockId&, const BlockId&) = default;
};

// A footnote definition "[^label]: body"; position is its line's start.
struct Footnote {
  std::string label;
  std::string body;
  SourcePosition position;
  friend bool operator==(const Footnote&, const Footnote&) = default;
};

struct NoteFacts {
  std::vector<std::string> tags;   // labels in text order, repeats kept
  std::vector<NoteLink> links;     // by offset; wiki/embed before md on ties
  std::vector<Heading> headings;   // document order
  std::vector<BlockId> block_ids;  // line order, at most one per line
  std::optional<std::string> front_matter;
  std::optional<std::string> title;  // text of the first level-1 heading
  std::vector<Footnote> footnotes;   // line order, at most one per line
};

// One note file as parse_files returns it: the whole file as read, and its
// facts.
struct ParsedFile {
  std::string text;
  NoteFacts facts;
};

// One tag of tag_positions: the label and the code-point offset of its first
// character (the one after "#") in the source.
struct TagPosition {
  std::string label;
  std::uint64_t offset = 0;
  friend bool operator==(const TagPosition&, const TagPosition&) = default;
};

// Parses one note. Never fails on any UTF-8 text.
NoteFacts parse_note(std::string_view source);

// The tags of one note with their positions; the labels are exactly the tags
// of parse_note(source), in the same order. Does only the work tags need.
std::vector<TagPosition> tag_positions(std::string_view source);

}  // namespace quenbrix::parser
