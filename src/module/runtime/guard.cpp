// The entry guards.

#include "module/runtime/guard.hpp"

#include "module/runtime/attach.hpp"
#include "module/runtime/gil.hpp"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

namespace quenbrix::module {
namespace {

constexpr const char* kTrapText = "uncaught panic at ffi boundary";
constexpr const char* kNoMessage = "internal error without a message";

// The panic trap: a failure in the guard's own steps has nowhere to go.
[[noreturn]] void trap() noexcept {
  std::fputs(kTrapText, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

void enter() noexcept {
  long& count = attach_count();
  if (count < 0) trap();  // attaching is forbidden on this thread
  ++count;
  apply_deferred_releases();
}

void leave() noexcept { --attach_count(); }

// Runs `steps` between the guard's entry and exit steps; a C++ exception
// escaping them is the guard's own failure and traps. The one unwind that
// passes is the thread's own end: a daemon thread that asks for the
// interpreter lock back during interpreter exit is ended with pthread_exit
// (see gil.hpp), and glibc aborts the process when that forced unwind is
// caught and not rethrown, std::terminate when it meets a noexcept frame. So
// neither these helpers nor the entries that call them are noexcept; the
// thread's attach count no longer matters once it ends.
template <class Steps>
QB_CATCHES_FORCED_UNWIND void guarded(Steps&& steps) {
  try {
    enter();
    steps();
    leave();
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    trap();
  }
}

// Calls `call` catching every C++ exception; a caught one is raised as
// PanicException. Returns whether the body ran to a value or error (true) or
// threw (false, exception already set).
template <class Call>
QB_CATCHES_FORCED_UNWIND bool run_body(Call&& call) {
  try {
    call();
    return true;
  } catch (abi::__forced_unwind&) {
    throw;  // the thread is ending (see guarded)
  } catch (const PythonErrorPending&) {
    BoundaryError::raised().restore();
  } catch (const std::exception& failure) {
    const char* text = failure.what();
    raise_panic(text != nullptr && *text != '\0' ? text : kNoMessage);
  } catch (...) {
    raise_panic(kNoMessage);
  }
  return false;
}

// The guard around a body that yields a new reference: the reference, or
// NULL with the body's error (or a PanicException) set.
template <class Call>
PyObject* guarded_object_call(Call&& call) {
  PyObject* out = nullptr;
  guarded([&] {
    run_body([&] {
      Result<PyRef> result = call();
      if (result.ok()) {
        out = std::move(result).value().release();
        if (out == nullptr && PyErr_Occurred() == nullptr) {
          raise_panic("a body returned no object and no error");
        }
      } else {
        std::move(result).error().restore();
      }
    });
  });
  return out;
}

}  // namespace

void raise_panic(const char* message) noexcept {
  PyObject* type = panic_exception_type();
  if (type == nullptr) return;  // the failure to make the class is pending instead
  PyObject* text = PyUnicode_DecodeUTF8(
      message, static_cast<Py_ssize_t>(std::char_traits<char>::length(message)), "replace");
  if (text == nullptr) return;
  PyErr_SetObject(type, text);
  Py_DecRef(text);
}

PyObject* fast_call_trampoline(FastBody body, PyObject* receiver, PyObject* const* args,
                               Py_ssize_t nargs, PyObject* kwnames) {
  return guarded_object_call([&] { return body(receiver, args, nargs, kwnames); });
}

PyObject* noargs_trampoline(NoArgsBody body, PyObject* self) {
  return guarded_object_call([&] { return body(self); });
}

int exec_trampoline(ExecBody body, PyObject* module) noexcept {
  int status = -1;
  guarded([&] {
    run_body([&] {
      Status result = body(module);
      if (result.ok()) {
        status = 0;
      } else {
        std::move(result).error().restore();
      }
    });
  });
  return status;
}

void dealloc_trampoline(DeallocBody body, PyObject* object) noexcept {
  guarded([&] {
    // A destruction may run while an exception is propagating; keep it.
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    if (!run_body([&] { body(object); })) PyErr_WriteUnraisable(nullptr);
    PyErr_Restore(type, value, traceback);
  });
}

GuardScope::GuardScope() noexcept { enter(); }
GuardScope::~GuardScope() { leave(); }

}  // namespace quenbrix::module
