/*
 * Turns sequence and path arguments into native vectors and strings. Each public extractor passes
 * extract_sequence a per-item rule (to_text, to_str, fs_path or extract_str_list) called with an
 * empty parameter name, so an item's failure gets the note naming the argument once, from the
 * outer call. The detail helpers give the template its non-sequence error and its reserve hint.
 */
#include "module/runtime/extract.hpp"

#include "module/runtime/convert.hpp"

#include <exception>
#include <utility>

namespace quenbrix::module {

namespace detail {

// collections.abc.Sequence, imported on first need and kept for the process;
// only its name is shown in messages.
BoundaryError not_a_sequence_error(PyObject* object) {
  // A failed import or lookup leaves this null, so a later call tries again.
  static PyObject* sequence_class = nullptr;
  if (sequence_class == nullptr) {
    PyRef module = PyRef::steal(PyImport_ImportModule("collections.abc"));
    if (!module) return BoundaryError::raised();
    PyObject* found = PyObject_GetAttrString(module.get(), "Sequence");
    if (found == nullptr) return BoundaryError::raised();
    sequence_class = found;  // kept for the process
  }
  PyRef name = PyRef::steal(PyObject_GetAttrString(sequence_class, "__qualname__"));
  if (!name) return BoundaryError::raised();
  // Empty parameter: the extraction that reports this error adds the note.
  Result<std::string> text = to_str(name.get(), "");
  if (!text) return std::move(text).error();
  // none_form makes None read "'None' is not an instance of 'Sequence'".
  return not_instance_error(object, *text, /*none_form=*/true);
}

std::size_t length_hint(PyObject* object) {
  const Py_ssize_t hint = PyObject_Size(object);
  if (hint >= 0) return static_cast<std::size_t>(hint);
  // An object without __len__ leaves an exception set; clearing it keeps the following iteration
  // from starting with one pending.
  PyErr_Clear();
  return 0;
}

}  // namespace detail

namespace {

Result<std::string> fs_path(PyObject* object) {
  PyRef path = PyRef::steal(PyOS_FSPath(object));
  if (!path) return BoundaryError::raised();
  // os.fspath may return bytes; those end here as not an instance of str.
  if (!PyUnicode_Check(path.get())) return not_instance_error(path.get(), "str");
  PyRef encoded = PyRef::steal(PyUnicode_EncodeFSDefault(path.get()));
  if (!encoded) return BoundaryError::raised();
  const char* bytes = PyBytes_AsString(encoded.get());
  if (bytes == nullptr) return BoundaryError::raised();
  // The size comes from the bytes object, so an embedded NUL stays in the result.
  return std::string(bytes, static_cast<std::size_t>(PyBytes_Size(encoded.get())));
}

}  // namespace

Result<std::string> extract_path(PyObject* object, std::string_view parameter) {
  Result<std::string> path = fs_path(object);
  if (!path && !parameter.empty()) path.error().add_note(parameter);
  return path;
}

Result<std::vector<BorrowedText>> extract_texts(PyObject* object, std::string_view parameter) {
  return extract_sequence<BorrowedText>(object, parameter,
                                        [](PyObject* item) { return to_text(item, ""); });
}

Result<std::vector<std::string>> extract_paths(PyObject* object, std::string_view parameter) {
  return extract_sequence<std::string>(object, parameter, fs_path);
}

Result<std::vector<std::string>> extract_str_list(PyObject* object, std::string_view parameter) {
  return extract_sequence<std::string>(object, parameter,
                                       [](PyObject* item) { return to_str(item, ""); });
}

Result<std::vector<std::vector<std::string>>> extract_nested_str_lists(PyObject* object,
                                                                       std::string_view parameter) {
  // The empty name keeps an inner failure from getting a second note.
  return extract_sequence<std::vector<std::string>>(
      object, parameter, [](PyObject* inner) { return extract_str_list(inner, ""); });
}

}  // namespace quenbrix::module
