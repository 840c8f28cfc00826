#pragma once
// The one set of builders for result objects: str, int, tuple, list.
//
// A conversion of a native result into tuples, lists, str and int has
// nothing to report but the interpreter's failure to create an object
// (memory exhausted). Every builder takes an OnFailure saying what such a
// failure becomes:
//   - OnFailure::raise(): the interpreter's exception, raised to the caller
//     as it is (PythonErrorPending is thrown; the entry guard raises it);
//   - OnFailure::internal("a parse result"): an internal error; the pending
//     exception is reported through the unraisable hook and InvariantFailure
//     "cannot create a Python object for a parse result" is thrown, which
//     the entry guard raises as PanicException.
// Every object made so far is owned by a PyRef, so it is released on the
// way out and the caller never sees a partial result. The first failure
// ends the conversion: no object is created with an exception pending.
//
// All need the interpreter lock and return a new reference.

#include "module/runtime/boundary.hpp"
#include "module/runtime/py_ref.hpp"
#include "module/runtime/python.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quenbrix::module {

class OnFailure {
 public:
  static constexpr OnFailure raise() { return OnFailure(nullptr); }
  static constexpr OnFailure internal(const char* what) { return OnFailure(what); }

  // Throws what a failed creation becomes; `what_` null means raise.
  [[noreturn]] void fail() const {
    if (what_ == nullptr) throw PythonErrorPending{};
    if (PyErr_Occurred() != nullptr) PyErr_WriteUnraisable(nullptr);
    platform::fail_invariant(std::string("cannot create a Python object for ") + what_);
  }

 private:
  constexpr explicit OnFailure(const char* what) : what_(what) {}
  const char* what_;
};

// Takes over `object`, a new reference or null after a failed creation.
inline PyRef made(PyObject* object, OnFailure on_failure) {
  if (object == nullptr) on_failure.fail();
  return PyRef::steal(object);
}

inline PyRef new_str(std::string_view s, OnFailure on_failure) {
  return made(PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())), on_failure);
}

inline PyRef new_u64(std::uint64_t v, OnFailure on_failure) {
  return made(PyLong_FromUnsignedLongLong(v), on_failure);
}

inline PyRef new_bool(bool v) { return PyRef::borrow(v ? Py_True : Py_False); }

inline PyRef none() { return PyRef::borrow(Py_None); }

inline PyRef optional_u64(const std::optional<std::uint64_t>& v, OnFailure on_failure) {
  return v ? new_u64(*v, on_failure) : none();
}

inline PyRef optional_str(const std::optional<std::string_view>& s, OnFailure on_failure) {
  return s ? new_str(*s, on_failure) : none();
}

// A tuple holding `items` in order; the tuple takes over the references.
template <std::size_t N>
PyRef new_tuple(PyRef (&&items)[N], OnFailure on_failure) {
  PyRef tuple = made(PyTuple_New(static_cast<Py_ssize_t>(N)), on_failure);
  for (std::size_t i = 0; i < N; ++i) {
    PyTuple_SetItem(tuple.get(), static_cast<Py_ssize_t>(i), items[i].release());
  }
  return tuple;
}

// A list of `convert(item)` for every item, created at its final length and
// filled in order; `convert` returns a PyRef and may take the item by
// non-const reference to consume it.
template <class Items, class Convert>
PyRef new_list(Items& items, Convert&& convert, OnFailure on_failure) {
  PyRef list = made(PyList_New(static_cast<Py_ssize_t>(std::size(items))), on_failure);
  Py_ssize_t i = 0;
  for (auto& item : items) PyList_SetItem(list.get(), i++, convert(item).release());
  return list;
}

}  // namespace quenbrix::module
