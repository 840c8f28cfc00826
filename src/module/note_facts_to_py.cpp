#include "module/note_facts_to_py.hpp"

#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "module/runtime/boundary.hpp"
#include "module/runtime/builders.hpp"
#include "module/runtime/python.hpp"

namespace quenbrix::module {

namespace {

constexpr OnFailure kParseResult = OnFailure::internal("a parse result");

PyRef u64(std::uint64_t v) { return new_u64(v, kParseResult); }

// Creates the str and frees the native buffer.
PyRef take_str(std::string& s) {
  PyRef out = new_str(s, kParseResult);
  std::string().swap(s);
  return out;
}

PyRef take_optional_str(std::optional<std::string>& s) {
  if (!s) return none();
  return take_str(*s);
}

// A tuple whose items are only str, int, None or such tuples can never be part
// of a reference cycle, so the cyclic collector need not track it. The
// interpreter untracks such tuples itself, but only when a collection first
// visits them; untracking them at birth keeps the collector from walking the
// millions of records a large parse_files result holds while it is built.
template <std::size_t N>
PyRef new_record_tuple(PyRef (&&items)[N]) {
  PyRef tuple = new_tuple(std::move(items), kParseResult);
  PyObject_GC_UnTrack(tuple.get());
  return tuple;
}

// The list of the converted items; the native items are freed once it exists.
template <class T, class Convert>
PyRef take_list(std::vector<T>& items, Convert convert) {
  PyRef list = new_list(items, convert, kParseResult);
  std::vector<T>().swap(items);
  return list;
}

// The str of a link kind. Links have one of three kinds, so each is made once
// and kept for the process; any other word gets a str of its own.
PyRef link_kind(const std::string& kind) {
  static constexpr const char* kNames[] = {"wiki", "embed", "md"};
  static PyObject* strs[std::size(kNames)] = {};  // set under the interpreter lock
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (kind != kNames[i]) continue;
    if (strs[i] == nullptr) strs[i] = new_str(kNames[i], kParseResult).release();
    return PyRef::borrow(strs[i]);
  }
  return new_str(kind, kParseResult);
}

PyRef position_to_py_tuple(const parser::SourcePosition& position) {
  return new_record_tuple({u64(position.line), u64(position.column), u64(position.offset)});
}

PyRef link_to_py_tuple(parser::NoteLink&& link) {
  return new_record_tuple({take_str(link.raw), link_kind(link.kind), take_str(link.target),
                           take_optional_str(link.fragment), take_optional_str(link.alias),
                           position_to_py_tuple(link.position)});
}

PyRef heading_to_py_tuple(parser::Heading&& heading) {
  PyRef level = made(PyLong_FromLong(static_cast<long>(heading.level)), kParseResult);
  PyRef text = take_str(heading.text);
  PyRef slug = take_str(heading.slug);
  PyRef lines = new_record_tuple({u64(heading.start_line), u64(heading.end_line)});
  return new_record_tuple({std::move(level), std::move(text), std::move(slug), std::move(lines)});
}

PyRef block_id_to_py_tuple(parser::BlockId&& block_id) {
  return new_record_tuple({take_str(block_id.anchor), position_to_py_tuple(block_id.position)});
}

PyRef footnote_to_py_tuple(parser::Footnote&& footnote) {
  return new_record_tuple(
      {take_str(footnote.label), take_str(footnote.body), position_to_py_tuple(footnote.position)});
}

// The seven facts objects, in tuple order.
struct FactsObjects {
  PyRef front_matter, title, tags, links, headings, block_ids, footnotes;
};

FactsObjects convert_facts(parser::NoteFacts& facts) {
  FactsObjects o;
  o.front_matter = take_optional_str(facts.front_matter);
  o.title = take_optional_str(facts.title);
  o.tags = take_list(facts.tags, [](std::string& s) { return take_str(s); });
  o.links =
      take_list(facts.links, [](parser::NoteLink& l) { return link_to_py_tuple(std::move(l)); });
  o.headings = take_list(facts.headings,
                         [](parser::Heading& h) { return heading_to_py_tuple(std::move(h)); });
  o.block_ids = take_list(facts.block_ids,
                          [](parser::BlockId& b) { return block_id_to_py_tuple(std::move(b)); });
  o.footnotes = take_list(facts.footnotes,
                          [](parser::Footnote& f) { return footnote_to_py_tuple(std::move(f)); });
  return o;
}

}  // namespace

PyRef note_facts_to_py_tuple(parser::NoteFacts&& facts) {
  FactsObjects o = convert_facts(facts);
  return new_tuple(
      {std::move(o.front_matter), std::move(o.title), std::move(o.tags), std::move(o.links),
       std::move(o.headings), std::move(o.block_ids), std::move(o.footnotes)},
      kParseResult);
}

PyRef parsed_file_to_py_tuple(parser::ParsedFile&& file) {
  PyRef text = take_str(file.text);
  FactsObjects o = convert_facts(file.facts);
  return new_tuple(
      {std::move(text), std::move(o.front_matter), std::move(o.title), std::move(o.tags),
       std::move(o.links), std::move(o.headings), std::move(o.block_ids), std::move(o.footnotes)},
      kParseResult);
}

}  // namespace quenbrix::module
