// SearchMatches.rows and rows_slice: rows (text_index, line, column,
// char_offset, line_text) built on request from the compact matches.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "module/binding.hpp"
#include "module/bodies.hpp"
#include "module/convert.hpp"
#include "module/instance.hpp"
#include "module/result_objects.hpp"
#include "module/search_matches.hpp"

namespace quenbrix::module {

namespace {

using search::SearchMatch;

// The line of a match, without its "\n". The match's offsets must lie on the
// text it names; anything else is a broken invariant.
std::string_view match_line(const SearchMatchesValue& value, const SearchMatch& match) {
  if (match.text_index >= value.texts.size()) {
    throw InternalError("search match names a text that does not exist");
  }
  const std::string_view text = value.texts[match.text_index].view();
  if (match.line_start > match.line_end || match.line_end > text.size()) {
    throw InternalError("search match lies outside its text");
  }
  return text.substr(match.line_start, match.line_end - match.line_start);
}

constexpr const char* kWhat = "a search row";

// The 5-tuple (text_index, line, column, char_offset, line_text) of a match.
PyRef search_row_to_py_tuple(const SearchMatchesValue& value, const SearchMatch& match) {
  const std::string_view line = match_line(value, match);
  PyRef tuple = checked_result(PyTuple_New(5), kWhat);
  const std::uint64_t numbers[] = {match.text_index, match.line, match.column, match.char_offset};
  for (Py_ssize_t i = 0; i < 4; ++i) {
    PyTuple_SetItem(tuple.get(), i, result_u64(numbers[i], kWhat).release());
  }
  PyTuple_SetItem(tuple.get(), 4, result_str(line, kWhat).release());
  return tuple;
}

// A new list holding the rows of `indices`, in order.
PyRef rows_to_py_list(const SearchMatchesValue& value, const std::vector<std::size_t>& indices) {
  PyRef list = checked_result(PyList_New(static_cast<Py_ssize_t>(indices.size())), kWhat);
  for (std::size_t k = 0; k < indices.size(); ++k) {
    PyRef row = search_row_to_py_tuple(value, value.matches[indices[k]]);
    PyList_SetItem(list.get(), static_cast<Py_ssize_t>(k), row.release());
  }
  return list;
}

}  // namespace

QB_FAST_BODY(rows_body) {
  QB_TRY(auto slots, bind<2>(shapes::rows, args, nargs, kwnames));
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

QB_FAST_BODY(rows_slice_body) {
  QB_TRY(auto slots, bind<3>(shapes::rows_slice, args, nargs, kwnames));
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

}  // namespace quenbrix::module
