#include "module/extract.hpp"

#include "module/convert.hpp"

#include <exception>
#include <utility>

namespace quenbrix::module {

namespace {

// collections.abc.Sequence, imported on first need and kept for the process;
// only its name is shown in messages.
Result<std::string> sequence_class_name() {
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
  QB_TRY(std::string text, to_str(name.get(), ""));
  return text;
}

// Steps shared by every sequence extractor: the str check, the sequence
// check, the size hint, then iteration with `convert(item)` per item. On
// failure everything converted is released (the vector dies) and the note
// naming `parameter` is added, if any.
template <class T, class Convert>
Result<std::vector<T>> extract_sequence(PyObject* object, std::string_view parameter, Convert convert) {
  auto fail = [&](BoundaryError error) -> BoundaryError {
    if (!parameter.empty()) error.add_note(parameter);
    return error;
  };
  if (PyUnicode_Check(object)) return fail(BoundaryError::type_error("Can't extract `str` to `Vec`"));
  if (!PySequence_Check(object)) {
    Result<std::string> name = sequence_class_name();
    if (!name) return fail(std::move(name).error());
    return fail(not_instance_error(object, *name, /*none_form=*/true));
  }
  std::vector<T> out;
  const Py_ssize_t hint = PyObject_Size(object);
  if (hint < 0) {
    PyErr_Clear();
  } else {
    // Only a hint: a length that no allocation can hold is not an error.
    try {
      out.reserve(static_cast<std::size_t>(hint));
    } catch (const std::exception&) {
    }
  }
  PyRef iterator = PyRef::steal(PyObject_GetIter(object));
  if (!iterator) return fail(BoundaryError::raised());
  while (PyRef item = PyRef::steal(PyIter_Next(iterator.get()))) {
    Result<T> converted = convert(item.get());
    if (!converted) return fail(std::move(converted).error());
    out.push_back(std::move(converted).value());
  }
  if (PyErr_Occurred() != nullptr) return fail(BoundaryError::raised());
  return out;
}

Result<BorrowedText> borrow_text(PyObject* item) {
  if (!PyUnicode_Check(item)) return not_instance_error(item, "str");
  BorrowedText text;
  text.owner = PyRef::borrow(item);
  Py_ssize_t size = 0;
  text.data = PyUnicode_AsUTF8AndSize(item, &size);
  if (text.data == nullptr) return BoundaryError::raised();
  text.len = static_cast<std::uint64_t>(size);
  return text;
}

}  // namespace

Result<std::string> extract_path(PyObject* object) {
  PyRef path = PyRef::steal(PyOS_FSPath(object));
  if (!path) return BoundaryError::raised();
  if (!PyUnicode_Check(path.get())) return not_instance_error(path.get(), "str");
  PyRef encoded = PyRef::steal(PyUnicode_EncodeFSDefault(path.get()));
  if (!encoded) return BoundaryError::raised();
  const char* bytes = PyBytes_AsString(encoded.get());
  if (bytes == nullptr) return BoundaryError::raised();
  return std::string(bytes, static_cast<std::size_t>(PyBytes_Size(encoded.get())));
}

Result<std::vector<BorrowedText>> extract_texts(PyObject* object, std::string_view parameter) {
  return extract_sequence<BorrowedText>(object, parameter, borrow_text);
}

Result<std::vector<std::string>> extract_paths(PyObject* object, std::string_view parameter) {
  return extract_sequence<std::string>(object, parameter, extract_path);
}

Result<std::vector<std::vector<std::string>>> extract_nested_str_lists(PyObject* object,
                                                                       std::string_view parameter) {
  return extract_sequence<std::vector<std::string>>(object, parameter, [](PyObject* inner) {
    return extract_sequence<std::string>(inner, "", [](PyObject* item) { return to_str(item, ""); });
  });
}

}  // namespace quenbrix::module
