#pragma once
// Instances of the module's classes: the object header followed inline by one
// native value, constructed with placement new and destroyed by the class's
// destruction slot (under dealloc_trampoline).
//
//     PyTypeObject* type = require_search_matches_type();
//     QB_TRY(PyRef object, new_instance(type, std::move(value)));
//     SearchMatchesValue& v = instance_value<SearchMatchesValue>(object.get());

#include "module/runtime/boundary.hpp"
#include "module/runtime/py_ref.hpp"
#include "module/runtime/python.hpp"

#include <new>
#include <utility>

namespace quenbrix::module {

template <class Value>
struct Instance {
  PyObject header;
  Value value;
};

template <class Value>
Value& instance_value(PyObject* object) noexcept {
  return reinterpret_cast<Instance<Value>*>(object)->value;
}

// Allocates an instance of `type` (whose basic size is sizeof(Instance<Value>))
// and moves `value` into it. A failed allocation is the interpreter's error.
template <class Value>
Result<PyRef> new_instance(PyTypeObject* type, Value&& value) {
  auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
  PyObject* object = alloc(type, 0);
  if (object == nullptr) return BoundaryError::raised();
  new (&reinterpret_cast<Instance<Value>*>(object)->value) Value(std::move(value));
  return PyRef::steal(object);
}

// The end of a destruction slot: destroys the value, frees the memory with
// the type's free function and drops the instance's reference to its (heap)
// type. Call it inside the dealloc body.
template <class Value>
void destroy_instance(PyObject* object) {
  PyTypeObject* type = Py_TYPE(object);
  reinterpret_cast<Instance<Value>*>(object)->value.~Value();
  auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_fn(object);
  Py_DecRef(reinterpret_cast<PyObject*>(type));
}

}  // namespace quenbrix::module
