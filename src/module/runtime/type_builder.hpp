#pragma once
// Building and keeping the process-wide type objects of the two classes.

#include "module/runtime/boundary.hpp"
#include "module/runtime/python.hpp"

#include <string_view>

namespace quenbrix::module {

// Returns *slot, building it with `build` (which returns a new type object or
// null with the interpreter's error) when empty. A failed build gives
// RuntimeError "An error occurred while initializing class {name}" with the
// build's error as __cause__, and leaves the slot empty. Holding the lock.
Result<PyTypeObject*> cached_type(PyTypeObject** slot, PyObject* (*build)(), std::string_view name);

// The same for bodies: a failed build is reported as unraisable and
// InvariantFailure("failed to create type object for `{name}`") is thrown.
PyTypeObject* required_type(PyTypeObject** slot, PyObject* (*build)(), std::string_view name);

}  // namespace quenbrix::module
