#pragma once
// Python forms of the note parser's records.
//
//   SourcePosition -> (line, column, offset)
//   NoteLink       -> (raw, kind, target, fragment or None, alias or None, position)
//   Heading        -> (level, text, slug, (start_line, end_line))
//   BlockId        -> (anchor, position)
//   Footnote       -> (label, body, position)
//   NoteFacts      -> (front_matter, title, tags, links, headings, block_ids, footnotes)
//   ParsedFile     -> (text, front_matter, title, tags, links, headings, block_ids, footnotes)
//
// Every int comes from an unsigned 64-bit value, except a heading's level
// (created with the signed conversion); every str from the record's UTF-8
// bytes; an absent option is None; every list is created at its final length
// and filled in the native order. The converters consume the records. A
// link's kind is one of a few words ("wiki", "embed", "md"): each is one str
// made on first use and kept for the process, shared by every link.
//
// All need the interpreter lock and return a new reference. They have no
// ordinary error: when the interpreter cannot create an object, the exception
// it left pending is reported through the unraisable hook and InvariantFailure
// is thrown (the entry guard raises it as PanicException); every object made
// so far is released, so the caller never sees a partial result.

#include "module/runtime/py_ref.hpp"
#include "parser/parser.hpp"

#include <string>

namespace quenbrix::module {

// The 7-tuple that parse_text returns.
PyRef note_facts_to_py_tuple(parser::NoteFacts&& facts);

// The 8-tuple of one parse_files item: the file's text followed by the seven
// items of note_facts_to_py_tuple. Each native text is freed once its str
// exists.
PyRef parsed_file_to_py_tuple(parser::ParsedFile&& file);

}  // namespace quenbrix::module
