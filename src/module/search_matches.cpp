// The SearchMatches class: type specification, length slot, destruction,
// and the methods rows and rows_slice, which build rows (text_index, line,
// column, char_offset, line_text) on request from the compact matches.

#include "module/search_matches.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "module/api.hpp"
#include "module/runtime/binding.hpp"
#include "module/runtime/builders.hpp"
#include "module/runtime/convert.hpp"
#include "module/runtime/guard.hpp"
#include "module/runtime/instance.hpp"
#include "module/runtime/type_builder.hpp"

namespace quenbrix::module {
namespace {

using search::SearchMatch;

constexpr std::string_view kStartStop[] = {"start", "stop"};
constexpr std::string_view kStartStopStep[] = {"start", "stop", "step"};
constexpr CallShape kRows{"SearchMatches.rows()", kStartStop, 2};
constexpr CallShape kRowsSlice{"SearchMatches.rows_slice()", kStartStopStep, 3};

constexpr OnFailure kSearchRow = OnFailure::internal("a search row");

// The line of a match, without its "\n". The match's offsets must lie on the
// text it names; anything else is a broken invariant.
std::string_view match_line(const SearchMatchesValue& value, const SearchMatch& match) {
  if (match.text_index >= value.texts.size()) {
    platform::fail_invariant("search match names a text that does not exist");
  }
  const std::string_view text = value.texts[match.text_index].view();
  if (match.line_start > match.line_end || match.line_end > text.size()) {
    platform::fail_invariant("search match lies outside its text");
  }
  return text.substr(match.line_start, match.line_end - match.line_start);
}

// The 5-tuple (text_index, line, column, char_offset, line_text) of a match.
PyRef search_row_to_py_tuple(const SearchMatchesValue& value, const SearchMatch& match) {
  const std::string_view line = match_line(value, match);
  return new_tuple({new_u64(match.text_index, kSearchRow), new_u64(match.line, kSearchRow),
                    new_u64(match.column, kSearchRow), new_u64(match.char_offset, kSearchRow),
                    new_str(line, kSearchRow)},
                   kSearchRow);
}

// A new list holding the rows of `indices`, in order.
PyRef rows_to_py_list(const SearchMatchesValue& value, const std::vector<std::size_t>& indices) {
  return new_list(
      indices, [&](std::size_t i) { return search_row_to_py_tuple(value, value.matches[i]); },
      kSearchRow);
}

Result<PyRef> rows_body(PyObject* receiver, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames) {
  QB_TRY(auto slots, bind<2>(kRows, args, nargs, kwnames));
  QB_TRY(const std::uint64_t start, to_u64(slots[0], "start"));
  QB_TRY(const std::uint64_t stop, to_u64(slots[1], "stop"));
  const SearchMatchesValue& value = instance_value<SearchMatchesValue>(receiver);
  const std::uint64_t end = std::min<std::uint64_t>(stop, value.matches.size());
  std::vector<std::size_t> indices;
  if (start < end) {
    indices.reserve(end - start);
    for (std::uint64_t i = start; i < end; ++i) indices.push_back(i);
  }
  return rows_to_py_list(value, indices);
}

Result<PyRef> rows_slice_body(PyObject* receiver, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames) {
  QB_TRY(auto slots, bind<3>(kRowsSlice, args, nargs, kwnames));
  QB_TRY(const std::int64_t start, to_i64(slots[0], "start"));
  QB_TRY(const std::int64_t stop, to_i64(slots[1], "stop"));
  QB_TRY(const std::int64_t step, to_i64(slots[2], "step"));
  if (step == 0) return BoundaryError::value_error("slice step cannot be zero");
  const SearchMatchesValue& value = instance_value<SearchMatchesValue>(receiver);
  const auto count = static_cast<std::uint64_t>(value.matches.size());
  // The bounds are used as passed: no wrapping of negative indices, no
  // clamping. Every visited index must name a match, so the walk is at most
  // one step longer than the match list.
  std::vector<std::size_t> indices;
  for (std::int64_t i = start; step > 0 ? i < stop : i > stop;) {
    if (i < 0 || static_cast<std::uint64_t>(i) >= count) {
      return BoundaryError::index_error("search result index out of range");
    }
    indices.push_back(static_cast<std::size_t>(i));
    if (__builtin_add_overflow(i, step, &i)) break;
  }
  return rows_to_py_list(value, indices);
}

PyMethodDef g_methods[] = {
    {"rows", as_cfunction(QB_FAST_ENTRY(rows_body)), kMethodFlags,
     "rows($self, start, stop)\n--\n\n"},
    {"rows_slice", as_cfunction(QB_FAST_ENTRY(rows_slice_body)), kMethodFlags,
     "rows_slice($self, start, stop, step)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

Py_ssize_t search_matches_len(PyObject* self) {
  GuardScope guard;
  return static_cast<Py_ssize_t>(instance_value<SearchMatchesValue>(self).size());
}

// Releases the searched strs in list order (the guard holds an attach count,
// so at once), then the matches, then the object.
void search_matches_dealloc(PyObject* self) {
  SearchMatchesValue& value = instance_value<SearchMatchesValue>(self);
  for (BorrowedText& text : value.texts) text.owner.reset();
  destroy_instance<SearchMatchesValue>(self);
}

void search_matches_tp_dealloc(PyObject* self) { dealloc_trampoline(search_matches_dealloc, self); }

PyObject* build_search_matches_type() {
  PyType_Slot slots[] = {
      {Py_tp_base, &PyBaseObject_Type},
      {Py_tp_dealloc, reinterpret_cast<void*>(search_matches_tp_dealloc)},
      {Py_mp_length, reinterpret_cast<void*>(search_matches_len)},
      {Py_tp_methods, g_methods},
      {0, nullptr},
  };
  PyType_Spec spec = {
      "quenbrix._core.SearchMatches",
      static_cast<int>(sizeof(Instance<SearchMatchesValue>)),
      0,
      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
      slots,
  };
  return PyType_FromSpec(&spec);
}

PyTypeObject* g_type = nullptr;

}  // namespace

Result<PyTypeObject*> search_matches_type() {
  return cached_type(&g_type, build_search_matches_type, "SearchMatches");
}

PyTypeObject* require_search_matches_type() {
  return required_type(&g_type, build_search_matches_type, "SearchMatches");
}

}  // namespace quenbrix::module
