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
// and filled in the native order. The converters consume the records.
//
// All need the interpreter lock and return a new reference. They have no
// ordinary error: when the interpreter cannot create an object, the exception
// it left pending is reported through the unraisable hook and InternalError
// is thrown (the entry guard raises it as PanicException); every object made
// so far is released, so the caller never sees a partial result.

#include "module/py_ref.hpp"
#include "parser/parser.hpp"

#include <string>

namespace quenbrix::module {

// Tuples that take over the given references, in order.
PyRef new_py_tuple4(PyRef a, PyRef b, PyRef c, PyRef d);
PyRef new_py_tuple6(PyRef a, PyRef b, PyRef c, PyRef d, PyRef e, PyRef f);

PyRef position_to_py_tuple(const parser::SourcePosition& position);
PyRef link_to_py_tuple(parser::NoteLink&& link);
PyRef heading_to_py_tuple(parser::Heading&& heading);
PyRef block_id_to_py_tuple(parser::BlockId&& block_id);
PyRef footnote_to_py_tuple(parser::Footnote&& footnote);

// The 7-tuple that parse_text returns.
PyRef note_facts_to_py_tuple(parser::NoteFacts&& facts);

// The 8-tuple of one parse_files item: the file's text followed by the seven
// items of note_facts_to_py_tuple. `text` is released once its str exists.
PyRef parsed_file_to_py_tuple(parser::ParsedFile&& file);
PyRef parsed_file_to_py_tuple(std::string&& text, parser::NoteFacts&& facts);

}  // namespace quenbrix::module
