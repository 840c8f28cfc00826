#include "module/index_result_to_py.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "module/instance.hpp"
#include "module/python.hpp"
#include "module/result_objects.hpp"
#include "module/workspace_index.hpp"

namespace quenbrix::module {
namespace {

constexpr const char* kWhat = "an index result";

PyRef checked(PyObject* object) { return checked_result(object, kWhat); }

PyRef new_str(std::string_view s) { return result_str(s, kWhat); }

PyRef new_u64(std::uint64_t v) { return result_u64(v, kWhat); }

PyRef optional_u64(const std::optional<std::uint64_t>& v) {
  return v ? new_u64(*v) : PyRef::borrow(Py_None);
}

PyRef optional_str(const std::optional<std::string>& s) {
  return s ? new_str(*s) : PyRef::borrow(Py_None);
}

// A tuple holding `items` in order (the tuple takes over the references).
template <std::size_t N>
PyRef new_tuple(PyRef (&&items)[N]) {
  PyRef tuple = checked(PyTuple_New(static_cast<Py_ssize_t>(N)));
  for (std::size_t i = 0; i < N; ++i) {
    PyTuple_SetItem(tuple.get(), static_cast<Py_ssize_t>(i), items[i].release());
  }
  return tuple;
}

// A list of the converted `items`, created at its final length.
template <class T, class Convert>
PyRef new_list(const std::vector<T>& items, Convert convert) {
  PyRef list = checked(PyList_New(static_cast<Py_ssize_t>(items.size())));
  for (std::size_t i = 0; i < items.size(); ++i) {
    PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), convert(items[i]).release());
  }
  return list;
}

}  // namespace

PyRef note_row_to_py_tuple(const workspace::NoteRow& row) {
  return new_tuple({new_u64(row.input), new_str(row.id), new_str(row.preferred_id),
                    PyRef::borrow(row.is_index ? Py_True : Py_False)});
}

PyRef attachment_row_to_py_tuple(const workspace::AttachmentRow& row) {
  return new_tuple({new_u64(row.input), new_str(workspace::attachment_kind_text(row.kind))});
}

PyRef resolution_to_py_tuple(const workspace::ResolutionRecord& record) {
  PyRef candidates = new_list(record.candidates, [](const auto& candidate) {
    return new_tuple({new_str(candidate.first), new_u64(candidate.second)});
  });
  return new_tuple({new_str(record.kind), optional_u64(record.index), new_str(record.target),
                    optional_str(record.fragment), new_str(record.status), std::move(candidates)});
}

Result<PyRef> build_index_result_to_py(workspace::BuildOutput&& output) {
  PyTypeObject* type = require_workspace_index_type();
  // On failure the value stays here and is destroyed with `output`.
  WorkspaceIndexValue value{std::move(output.workspace_index)};
  QB_TRY(PyRef index, new_instance(type, std::move(value)));
  PyRef rows = new_list(output.note_rows, note_row_to_py_tuple);
  PyRef attachments = new_list(output.attachment_rows, attachment_row_to_py_tuple);
  return new_tuple({std::move(index), std::move(rows), std::move(attachments)});
}

}  // namespace quenbrix::module
