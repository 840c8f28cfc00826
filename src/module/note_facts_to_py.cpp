#include "module/note_facts_to_py.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "module/boundary.hpp"
#include "module/python.hpp"
#include "module/result_objects.hpp"

namespace quenbrix::module {

namespace {

constexpr const char* kWhat = "a parse result";

PyRef checked(PyObject* object) { return checked_result(object, kWhat); }

PyRef new_str(std::string_view s) { return result_str(s, kWhat); }

// Creates the str and frees the native buffer.
PyRef take_str(std::string& s) {
  PyRef out = new_str(s);
  std::string().swap(s);
  return out;
}

PyRef optional_str(std::optional<std::string>& s) {
  if (!s) return PyRef::borrow(Py_None);
  return take_str(*s);
}

PyRef new_u64(std::uint64_t v) { return result_u64(v, kWhat); }

PyRef new_tuple(std::initializer_list<PyRef*> items) {
  PyRef tuple = checked(PyTuple_New(static_cast<Py_ssize_t>(items.size())));
  Py_ssize_t i = 0;
  for (PyRef* item : items) PyTuple_SetItem(tuple.get(), i++, item->release());
  return tuple;
}

// A tuple whose items are only str, int, None or such tuples can never be part
// of a reference cycle, so the cyclic collector need not track it. The
// interpreter untracks such tuples itself, but only when a collection first
// visits them; untracking them at birth keeps the collector from walking the
// millions of records a large parse_files result holds while it is built.
PyRef new_record_tuple(std::initializer_list<PyRef*> items) {
  PyRef tuple = new_tuple(items);
  PyObject_GC_UnTrack(tuple.get());
  return tuple;
}

template <class T, class Convert>
PyRef new_list(std::vector<T>& items, Convert convert) {
  PyRef list = checked(PyList_New(static_cast<Py_ssize_t>(items.size())));
  for (std::size_t i = 0; i < items.size(); ++i) {
    PyRef item = convert(items[i]);
    PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item.release());
  }
  std::vector<T>().swap(items);
  return list;
}

PyRef position_to_py_tuple(const parser::SourcePosition& position) {
  PyRef line = new_u64(position.line);
  PyRef column = new_u64(position.column);
  PyRef offset = new_u64(position.offset);
  return new_record_tuple({&line, &column, &offset});
}

PyRef link_to_py_tuple(parser::NoteLink&& link, LinkKinds& kinds) {
  PyRef raw = take_str(link.raw);
  PyRef kind = kinds.get(link.kind);
  PyRef target = take_str(link.target);
  PyRef fragment = optional_str(link.fragment);
  PyRef alias = optional_str(link.alias);
  PyRef position = position_to_py_tuple(link.position);
  return new_record_tuple({&raw, &kind, &target, &fragment, &alias, &position});
}

PyRef heading_to_py_tuple(parser::Heading&& heading) {
  PyRef level = checked(PyLong_FromLong(static_cast<long>(heading.level)));
  PyRef text = take_str(heading.text);
  PyRef slug = take_str(heading.slug);
  PyRef start = new_u64(heading.start_line);
  PyRef end = new_u64(heading.end_line);
  PyRef lines = new_record_tuple({&start, &end});
  return new_record_tuple({&level, &text, &slug, &lines});
}

PyRef block_id_to_py_tuple(parser::BlockId&& block_id) {
  PyRef anchor = take_str(block_id.anchor);
  PyRef position = position_to_py_tuple(block_id.position);
  return new_record_tuple({&anchor, &position});
}

PyRef footnote_to_py_tuple(parser::Footnote&& footnote) {
  PyRef label = take_str(footnote.label);
  PyRef body = take_str(footnote.body);
  PyRef position = position_to_py_tuple(footnote.position);
  return new_record_tuple({&label, &body, &position});
}

// The seven facts objects, in tuple order.
struct FactsObjects {
  PyRef front_matter, title, tags, links, headings, block_ids, footnotes;
};

FactsObjects convert_facts(parser::NoteFacts& facts, LinkKinds& kinds) {
  FactsObjects o;
  o.front_matter = optional_str(facts.front_matter);
  o.title = optional_str(facts.title);
  o.tags = new_list(facts.tags, [](std::string& s) { return take_str(s); });
  o.links = new_list(facts.links, [&](parser::NoteLink& l) { return link_to_py_tuple(std::move(l), kinds); });
  o.headings = new_list(facts.headings,
                        [](parser::Heading& h) { return heading_to_py_tuple(std::move(h)); });
  o.block_ids = new_list(facts.block_ids,
                         [](parser::BlockId& b) { return block_id_to_py_tuple(std::move(b)); });
  o.footnotes = new_list(facts.footnotes,
                         [](parser::Footnote& f) { return footnote_to_py_tuple(std::move(f)); });
  return o;
}

}  // namespace

PyRef LinkKinds::get(const std::string& kind) {
  // Links have one of three kinds, so one str per kind serves a whole call.
  PyRef* slot = kind == "wiki" ? &wiki_ : kind == "embed" ? &embed_ : kind == "md" ? &md_ : nullptr;
  if (slot == nullptr) return new_str(kind);
  if (!*slot) *slot = new_str(kind);
  return PyRef::borrow(slot->get());
}

PyRef note_facts_to_py_tuple(parser::NoteFacts&& facts) {
  LinkKinds kinds;
  FactsObjects o = convert_facts(facts, kinds);
  return new_tuple({&o.front_matter, &o.title, &o.tags, &o.links, &o.headings, &o.block_ids,
                    &o.footnotes});
}

PyRef parsed_file_to_py_tuple(parser::ParsedFile&& file, LinkKinds& kinds) {
  PyRef text = take_str(file.text);
  FactsObjects o = convert_facts(file.facts, kinds);
  return new_tuple({&text, &o.front_matter, &o.title, &o.tags, &o.links, &o.headings, &o.block_ids,
                    &o.footnotes});
}

}  // namespace quenbrix::module
