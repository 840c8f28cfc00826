#pragma once
// The entry guards every call from the interpreter passes.
//
// Each entry is a small function handing its body to a guard, written in a
// method table as
//
//     {"slugify", as_cfunction(QB_FAST_ENTRY(slugify_body)), flags, doc},
//
// A guard arms the panic trap (a failure of the guard's own steps aborts the
// process with "uncaught panic at ffi boundary"), raises the thread's attach
// count (a negative count is fatal), applies deferred releases, calls the
// body catching every C++ exception, turns the outcome into the calling
// protocol (new reference, or NULL with the exception set; a C++ exception
// becomes pyo3_runtime.PanicException with its message), and lowers the
// count again.

#include "module/runtime/boundary.hpp"
#include "module/runtime/py_ref.hpp"
#include "module/runtime/python.hpp"

namespace quenbrix::module {

using FastBody = Result<PyRef> (*)(PyObject* receiver, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames);
using NoArgsBody = Result<PyRef> (*)(PyObject* self);
using ExecBody = Status (*)(PyObject* module);
// A destruction body; it may throw, the guard reports that as unraisable.
using DeallocBody = void (*)(PyObject* object);

// Not noexcept: the forced unwind that ends a thread during interpreter exit
// must pass through them (see guard.cpp); nothing else leaves them.
PyObject* fast_call_trampoline(FastBody body, PyObject* receiver, PyObject* const* args,
                               Py_ssize_t nargs, PyObject* kwnames);
PyObject* noargs_trampoline(NoArgsBody body, PyObject* self);
void dealloc_trampoline(DeallocBody body, PyObject* object) noexcept;
// The exec form: 0 on success, -1 with the exception set.
int exec_trampoline(ExecBody body, PyObject* module) noexcept;

// The guard's entry and exit steps for a slot that cannot fail (the length
// slot): construct on entry, destroy on exit.
class GuardScope {
 public:
  GuardScope() noexcept;
  ~GuardScope();
  GuardScope(const GuardScope&) = delete;
  GuardScope& operator=(const GuardScope&) = delete;
};

// The entry of a fast-call or no-argument body: a captureless lambda that
// hands the body and the call's arguments to its guard.
#define QB_FAST_ENTRY(body)                                                                \
  [](PyObject* receiver, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {     \
    return ::quenbrix::module::fast_call_trampoline(body, receiver, args, nargs, kwnames); \
  }
#define QB_NOARGS_ENTRY(body) \
  [](PyObject* self, PyObject*) { return ::quenbrix::module::noargs_trampoline(body, self); }

// An entry as the function pointer a method table holds (its flags say how
// the interpreter calls it).
template <class Entry>
PyCFunction as_cfunction(Entry entry) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(+entry));
}

// Raises PanicException(message) as the current exception. Used by the guards;
// exposed for the destruction path of instances.
void raise_panic(const char* message) noexcept;

}  // namespace quenbrix::module
