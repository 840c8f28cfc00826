#pragma once
// Creating the objects of a result whose creation has no ordinary error.
//
// Converters that turn native results into tuples, lists, str and int have
// nothing to report to the caller but the interpreter's failure to create an
// object (memory exhausted). Such a failure is an internal error: the
// exception the interpreter left pending is reported through the unraisable
// hook and InternalError is thrown, which the entry guard raises as
// PanicException. Every object made so far is owned by a PyRef, so it is
// released on the way out and the caller never sees a partial result.
//
// All need the interpreter lock; `what` names the result ("a parse result").

#include "module/boundary.hpp"
#include "module/py_ref.hpp"
#include "module/python.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace quenbrix::module {

[[noreturn]] inline void result_object_failed(const char* what) {
  if (PyErr_Occurred() != nullptr) PyErr_WriteUnraisable(nullptr);
  throw InternalError(std::string("cannot create a Python object for ") + what);
}

// Takes over `object`, a new reference or null after a failed creation.
inline PyRef checked_result(PyObject* object, const char* what) {
  if (object == nullptr) result_object_failed(what);
  return PyRef::steal(object);
}

inline PyRef result_str(std::string_view s, const char* what) {
  return checked_result(PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())), what);
}

inline PyRef result_u64(std::uint64_t v, const char* what) {
  return checked_result(PyLong_FromUnsignedLongLong(v), what);
}

}  // namespace quenbrix::module
