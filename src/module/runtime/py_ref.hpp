#pragma once
// PyRef: the single owner of one strong reference to a Python object.
//
//   PyRef::steal(p)   takes over a new reference (e.g. the result of a C API
//                     call that returns one); null stays null.
//   PyRef::borrow(p)  takes a new reference to a borrowed object (Py_IncRef;
//                     needs the interpreter lock).
//   get()             the object, still owned by the PyRef.
//   release()         hands the reference to the caller, leaving the PyRef empty
//                     (use it to return a result to the interpreter).
//   reset()/dtor      drops the reference through release_reference(): at once
//                     when this thread's attach count is positive, otherwise
//                     through the deferred-release list, so a PyRef may safely
//                     die on a worker thread or while the lock is released.
//
// Move-only. Copying a reference is explicit: `PyRef::borrow(ref.get())`.

#include "module/runtime/attach.hpp"
#include "module/runtime/python.hpp"

#include <utility>

namespace quenbrix::module {

class PyRef {
 public:
  PyRef() noexcept = default;
  PyRef(const PyRef&) = delete;
  PyRef& operator=(const PyRef&) = delete;
  PyRef(PyRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  PyRef& operator=(PyRef&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = other.object_;
      other.object_ = nullptr;
    }
    return *this;
  }
  ~PyRef() { reset(); }

  static PyRef steal(PyObject* object) noexcept { return PyRef(object); }
  static PyRef borrow(PyObject* object) noexcept {
    if (object != nullptr) Py_IncRef(object);
    return PyRef(object);
  }

  PyObject* get() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  [[nodiscard]] PyObject* release() noexcept {
    PyObject* object = object_;
    object_ = nullptr;
    return object;
  }

  void reset() noexcept {
    PyObject* object = object_;
    object_ = nullptr;
    if (object != nullptr) release_reference(object);
  }

 private:
  explicit PyRef(PyObject* object) noexcept : object_(object) {}
  PyObject* object_ = nullptr;
};

}  // namespace quenbrix::module
