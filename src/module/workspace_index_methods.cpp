// The WorkspaceIndex methods that read the immutable index: the recorded
// filesystem facts (snapshot and re-check), the results of the link pass,
// and lookups of notes by id and by path. They run holding the interpreter
// lock and take no lock of their own.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "module/bodies.hpp"
#include "module/binding.hpp"
#include "module/convert.hpp"
#include "module/index_result_to_py.hpp"
#include "module/instance.hpp"
#include "module/workspace_index.hpp"
#include "workspace/physical_fact.hpp"
#include "workspace/queries.hpp"
#include "workspace/resolution.hpp"

namespace quenbrix::module {
namespace {

using workspace::WorkspaceIndex;

// Every body reads the index through here. The value is moved in at build time and never changed
// afterwards, so the reference stays valid for as long as `self` lives.
const WorkspaceIndex& index_of(PyObject* self) {
  return instance_value<WorkspaceIndexValue>(self).index;
}

// Python objects made here: a failure is the interpreter's own exception.
Result<PyRef> new_str(std::string_view s) {
  // The length is passed explicitly, so the view needs no terminating NUL and any embedded NUL
  // bytes are kept. A null result means the interpreter has already set its exception, and
  // raised() passes that exception on.
  PyRef out = PyRef::steal(PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())));
  if (!out) return BoundaryError::raised();
  return out;
}

Result<PyRef> new_u64(std::uint64_t v) {
  PyRef out = PyRef::steal(PyLong_FromUnsignedLongLong(v));
  if (!out) return BoundaryError::raised();
  return out;
}

// PyTuple_SetItem steals a reference, so each PyRef is released into its slot. If the tuple cannot
// be created, `first` and `second` are dropped by their own destructors.
Result<PyRef> pair_tuple(PyRef first, PyRef second) {
  PyRef tuple = PyRef::steal(PyTuple_New(2));
  if (!tuple) return BoundaryError::raised();
  PyTuple_SetItem(tuple.get(), 0, first.release());
  PyTuple_SetItem(tuple.get(), 1, second.release());
  return tuple;
}

// The list is created at its final length and filled slot by slot. Each slot receives a
// `(source_ix, link_ix)` pair of Python ints. If a conversion fails partway, returning the error
// drops the list, and its unfilled slots are still NULL.
Result<PyRef> link_refs_to_py_list(const std::vector<workspace::LinkRef>& refs) {
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(refs.size())));
  if (!list) return BoundaryError::raised();
  for (std::size_t i = 0; i < refs.size(); ++i) {
    QB_TRY(PyRef source, new_u64(refs[i].source_ix));
    QB_TRY(PyRef link, new_u64(refs[i].link_ix));
    QB_TRY(PyRef pair, pair_tuple(std::move(source), std::move(link)));
    PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), pair.release());
  }
  return list;
}

// An id or path that the lookup did not find comes back as None; a found one comes back as the
// note index as an int.
Result<PyRef> optional_note_ix(std::optional<workspace::NoteIx> ix) {
  if (!ix) return PyRef::borrow(Py_None);
  return new_u64(*ix);
}

// Binds the single `note_ix` argument and checks it against the note count,
// after conversion and before any other work.
Result<std::uint64_t> note_ix_argument(const CallShape& shape, const WorkspaceIndex& index,
                                       PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // The range check happens here, so every caller can index the per-note vectors directly. For
  // example, with 3 notes, a `note_ix` of 3 raises IndexError "note index 3 is out of range for 3
  // notes".
  QB_TRY(auto slots, bind<1>(shape, args, nargs, kwnames));
  QB_TRY(std::uint64_t note_ix, to_u64(slots[0], "note_ix"));
  QB_CHECK(check_note_ix(index, note_ix));
  return note_ix;
}

}  // namespace

Status check_note_ix(const WorkspaceIndex& index, std::uint64_t note_ix) {
  if (note_ix < index.notes.size()) return Ok{};
  return BoundaryError::index_error("note index " + std::to_string(note_ix) + " is out of range for " +
                                    std::to_string(index.notes.size()) + " notes");
}

// Each path maps to a `(tag, canonical)` pair. `canonical` is the fact's path only for the
// Canonical kind and an empty string for any other kind. The facts come in no fixed order, so the
// dict's order is not fixed either. PyDict_SetItem does not steal references, so `key` and `value`
// are dropped at the end of each iteration.
QB_NOARGS_BODY(physical_path_snapshot_body) {
  const WorkspaceIndex& index = index_of(self);
  PyRef dict = PyRef::steal(PyDict_New());
  if (!dict) return BoundaryError::raised();
  for (const auto& [path, fact] : workspace::physical_facts_in_any_order(index)) {
    QB_TRY(PyRef key, new_str(path));
    QB_TRY(PyRef tag, new_str(workspace::physical_fact_tag(fact->kind)));
    QB_TRY(PyRef canonical,
           new_str(fact->kind == workspace::PhysicalFact::Kind::Canonical ? std::string_view(fact->path)
                                                                           : std::string_view()));
    QB_TRY(PyRef value, pair_tuple(std::move(tag), std::move(canonical)));
    if (PyDict_SetItem(dict.get(), key.get(), value.get()) != 0) return BoundaryError::raised();
  }
  return dict;
}

// Returns None when changed_physical_path reports nothing, and the path as a string otherwise.
QB_NOARGS_BODY(changed_physical_path_body) {
  const std::optional<std::string_view> changed = workspace::changed_physical_path(index_of(self));
  if (!changed) return PyRef::borrow(Py_None);
  return new_str(*changed);
}

QB_FAST_BODY(outgoing_body) {
  const WorkspaceIndex& index = index_of(receiver);
  QB_TRY(std::uint64_t note_ix, note_ix_argument(shapes::outgoing, index, args, nargs, kwnames));
  // The build gives every note its list, so note_ix is in range here too.
  const auto& links = index.outgoing.at(note_ix);
  // Each element is a tuple built by resolution_to_py_tuple from the link's resolution, target and
  // optional fragment. The record only views the link's strings, which live as long as the index.
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(links.size())));
  if (!list) return BoundaryError::raised();
  for (std::size_t i = 0; i < links.size(); ++i) {
    const workspace::OutgoingLink& link = links[i];
    std::optional<std::string_view> fragment;
    if (link.fragment) fragment = *link.fragment;
    const workspace::ResolutionRecord record =
        workspace::make_resolution_record(link.resolution, link.target, fragment);
    PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), resolution_to_py_tuple(record).release());
  }
  return list;
}

// Returns the backlinks entry for `note_ix`, in the same `(source_ix, link_ix)` pair shape as
// placeholders.
QB_FAST_BODY(backlinks_body) {
  const WorkspaceIndex& index = index_of(receiver);
  QB_TRY(std::uint64_t note_ix, note_ix_argument(shapes::backlinks, index, args, nargs, kwnames));
  return link_refs_to_py_list(index.backlinks.at(note_ix));
}

// Plain indexing is used here because note_ix_argument has already checked the index against
// `notes.size()`.
QB_FAST_BODY(preferred_id_body) {
  const WorkspaceIndex& index = index_of(receiver);
  QB_TRY(std::uint64_t note_ix, note_ix_argument(shapes::preferred_id, index, args, nargs, kwnames));
  return new_str(index.notes[note_ix].preferred_id);
}

// The placeholders list belongs to the whole index, so this takes no argument and needs no range
// check.
QB_NOARGS_BODY(placeholders_body) { return link_refs_to_py_list(index_of(self).placeholders); }

QB_NOARGS_BODY(unique_placeholder_count_body) {
  return new_u64(index_of(self).unique_placeholder_count);
}

// A key is not an index, so nothing is range-checked here: an unknown key simply gives None. The
// view borrows the argument's text only for the duration of the call.
QB_FAST_BODY(lookup_id_body) {
  const WorkspaceIndex& index = index_of(receiver);
  QB_TRY(auto slots, bind<1>(shapes::lookup_id, args, nargs, kwnames));
  QB_TRY(std::string_view key, to_str_view(slots[0], "key"));
  return optional_note_ix(workspace::lookup_id(index, key));
}

// `rel` is looked up the same way as an id: a path not in the index gives None rather than an
// error.
QB_FAST_BODY(lookup_path_body) {
  const WorkspaceIndex& index = index_of(receiver);
  QB_TRY(auto slots, bind<1>(shapes::lookup_path, args, nargs, kwnames));
  QB_TRY(std::string_view rel, to_str_view(slots[0], "rel"));
  return optional_note_ix(workspace::lookup_path(index, rel));
}

}  // namespace quenbrix::module
