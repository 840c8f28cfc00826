// Conversions of single arguments.

#include "module/runtime/convert.hpp"

#include "module/runtime/py_ref.hpp"

#include <utility>

namespace quenbrix::module {
namespace {

// The error of a failed conversion, with the parameter's note when named.
BoundaryError failed(BoundaryError error, std::string_view parameter) {
  // An empty parameter name means no note is added; str_attribute passes "" for this reason.
  if (!parameter.empty()) error.add_note(parameter);
  return error;
}

// Wraps the exception currently pending in the interpreter.
BoundaryError failed(std::string_view parameter) {
  return failed(BoundaryError::raised(), parameter);
}

// A str attribute's text, or "" when it is missing or not a str.
std::string str_attribute(PyObject* object, const char* name) {
  // A missing attribute or a non-str value yields "" with the error cleared, so callers treat ""
  // as absent.
  PyRef value = PyRef::steal(PyObject_GetAttrString(object, name));
  if (!value || !PyUnicode_Check(value.get())) {
    PyErr_Clear();
    return {};
  }
  // The empty parameter name keeps a note off this internal conversion.
  Result<std::string> text = to_str(value.get(), "");
  if (!text) {
    PyErr_Clear();
    return {};
  }
  return std::move(text).value();
}

// Identifies numpy's boolean scalar type purely from its __name__ ("bool_" or "bool") and its
// __module__, which must be exactly "numpy".
bool is_numpy_bool_type(PyObject* type) {
  const std::string name = str_attribute(type, "__name__");
  if (name != "bool_" && name != "bool") return false;
  return str_attribute(type, "__module__") == "numpy";
}

}  // namespace

// Used in error messages, falling back to "<unknown>" when the type's __qualname__ is missing,
// empty or not a str.
std::string type_qualname(PyObject* object) {
  std::string name = str_attribute(reinterpret_cast<PyObject*>(Py_TYPE(object)), "__qualname__");
  return name.empty() ? std::string("<unknown>") : name;
}

// With none_form, None is reported as "'None' is not an instance of 'bool'" rather than naming its
// type, for example "'int' object is not an instance of 'bool'" for 1.
BoundaryError not_instance_error(PyObject* object, std::string_view expected, bool none_form) {
  std::string message;
  if (none_form && object == Py_None) {
    message = "'None' is not an instance of '";
  } else {
    message = "'";
    message += type_qualname(object);
    message += "' object is not an instance of '";
  }
  message.append(expected);
  message.push_back('\'');
  return BoundaryError::type_error(std::move(message));
}

Result<BorrowedText> to_text(PyObject* object, std::string_view parameter) {
  // PyUnicode_Check also accepts str subclasses.
  if (!PyUnicode_Check(object)) return failed(not_instance_error(object, "str"), parameter);
  // The interpreter makes the UTF-8 form once and keeps it inside the str
  // for the str's lifetime (an ASCII str is its own UTF-8 form): read in
  // place, never copied.
  BorrowedText text;
  Py_ssize_t size = 0;
  text.data = PyUnicode_AsUTF8AndSize(object, &size);
  // Fails for a str that cannot be encoded as UTF-8, such as one containing lone surrogates; the
  // pending error is carried with the note.
  if (text.data == nullptr) return failed(parameter);
  // The owner reference keeps the str, and so the data pointer, alive for as long as the
  // BorrowedText exists.
  text.owner = PyRef::borrow(object);
  text.len = static_cast<std::uint64_t>(size);
  return text;
}

Result<std::string> to_str(PyObject* object, std::string_view parameter) {
  QB_TRY(BorrowedText text, to_text(object, parameter));
  return std::string(text.view());
}

// Non-int objects go through __index__, so integer-like types are accepted, while a float raises
// TypeError there.
Result<std::uint64_t> to_u64(PyObject* object, std::string_view parameter) {
  PyRef index;
  PyObject* number = object;
  if (!PyLong_Check(object)) {
    index = PyRef::steal(PyNumber_Index(object));
    if (!index) return failed(parameter);
    number = index.get();
  }
  // A negative value or one above 2^64 - 1 leaves an OverflowError pending.
  const unsigned long long value = PyLong_AsUnsignedLongLong(number);
  // The all-ones result is also a valid value, so it counts as failure only when an exception is
  // pending.
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred() != nullptr) {
    return failed(parameter);
  }
  return static_cast<std::uint64_t>(value);
}

// A pending exception together with the -1 sentinel separates failure from a genuine -1.
Result<std::int64_t> to_i64(PyObject* object, std::string_view parameter) {
  const long long value = PyLong_AsLongLong(object);
  if (value == -1 && PyErr_Occurred() != nullptr) return failed(parameter);
  return static_cast<std::int64_t>(value);
}

// Accepts only True, False and numpy bool scalars; ints such as 0 and 1 are rejected with
// TypeError.
Result<bool> to_bool(PyObject* object, std::string_view parameter) {
  if (object == Py_True) return true;
  if (object == Py_False) return false;
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(object));
  if (!is_numpy_bool_type(type)) {
    return failed(not_instance_error(object, "bool", /*none_form=*/true), parameter);
  }
  // numpy's bool scalars say their truth through __bool__, looked up on the type.
  PyRef method = PyRef::steal(PyObject_GetAttrString(type, "__bool__"));
  // The numpy type has no __bool__, so the message follows the interpreter's wording for that
  // case.
  if (!method) {
    PyErr_Clear();
    return failed(BoundaryError::type_error("object of type '" + type_qualname(object) +
                                            "' does not define a '__bool__' conversion"),
                  parameter);
  }
  // The method comes from the type and is unbound, so the object is passed explicitly as self.
  PyRef truth = PyRef::steal(PyObject_CallFunctionObjArgs(method.get(), object, nullptr));
  if (!truth) return failed(parameter);
  if (truth.get() == Py_True) return true;
  if (truth.get() == Py_False) return false;
  // A __bool__ that returns a non-bool is rejected as well.
  return failed(not_instance_error(truth.get(), "bool", /*none_form=*/true), parameter);
}

// Requires an exact tuple length. The returned items are borrowed and remain valid only while the
// tuple lives.
Result<std::vector<PyObject*>> to_tuple_items(PyObject* object, std::size_t length,
                                              std::string_view parameter) {
  if (!PyTuple_Check(object)) return failed(not_instance_error(object, "tuple"), parameter);
  const Py_ssize_t size = PyTuple_Size(object);
  if (size < 0) return failed(parameter);
  // For example, expecting 2 and receiving 3 items gives ValueError "expected tuple of length 2,
  // but got tuple of length 3".
  if (static_cast<std::size_t>(size) != length) {
    return failed(BoundaryError::value_error("expected tuple of length " + std::to_string(length) +
                                             ", but got tuple of length " + std::to_string(size)),
                  parameter);
  }
  std::vector<PyObject*> items;
  items.reserve(length);
  for (Py_ssize_t i = 0; i < size; ++i) {
    PyObject* item = PyTuple_GetItem(object, i);
    if (item == nullptr) return failed(parameter);
    items.push_back(item);
  }
  return items;
}

// Only the type is checked, and dict subclasses pass. The same object is returned borrowed.
Result<PyObject*> to_dict(PyObject* object, std::string_view parameter) {
  if (!PyDict_Check(object)) return failed(not_instance_error(object, "dict"), parameter);
  return object;
}

}  // namespace quenbrix::module
