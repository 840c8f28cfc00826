// The process-wide type-object slots.

#include "module/runtime/type_builder.hpp"

#include <string>

namespace quenbrix::module {

Result<PyTypeObject*> cached_type(PyTypeObject** slot, PyObject* (*build)(),
                                  std::string_view name) {
  // build runs only while the slot is empty, so a failed build is tried again on the next call.
  if (*slot != nullptr) return *slot;
  PyObject* type = build();
  if (type == nullptr) {
    // The build's exception becomes the cause of a RuntimeError naming the class; that chained
    // error is then set as current, so raised() below returns it.
    PyRef cause = BoundaryError::raised().to_exception();
    BoundaryError error = BoundaryError::runtime_error(
        "An error occurred while initializing class " + std::string(name));
    PyRef exception = std::move(error).to_exception();
    if (exception && cause) PyException_SetCause(exception.get(), cause.release());
    if (exception) {
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.get())), exception.get());
    }
    return BoundaryError::raised();
  }
  // Kept for the life of the process; never released.
  *slot = reinterpret_cast<PyTypeObject*>(type);
  return *slot;
}

PyTypeObject* required_type(PyTypeObject** slot, PyObject* (*build)(), std::string_view name) {
  Result<PyTypeObject*> type = cached_type(slot, build, name);
  if (type.ok()) return *type;
  std::move(type).error().restore();
  // No caller can take an error here, so the chained error is printed before the invariant
  // failure.
  PyErr_WriteUnraisable(nullptr);
  platform::fail_invariant("failed to create type object for `" + std::string(name) + "`");
}

}  // namespace quenbrix::module
