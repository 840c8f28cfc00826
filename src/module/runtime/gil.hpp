#pragma once
// Running native work with the interpreter lock released.
//
//     std::vector<Out> out = without_gil([&] { return parallel_map(...); });
//
// without_gil saves the thread's attach count and sets it to 0, releases the
// lock (PyEval_SaveThread), runs `work`, takes the lock back
// (PyEval_RestoreThread), restores the count and releases the references
// that were dropped meanwhile (deferred releases). A C++ exception thrown by
// `work` passes through after the lock and the count are restored.
//
// Inside `work`, touch no Python object: only native values and the bytes of
// BorrowedText-style views whose owners are kept alive by the caller. A PyRef
// dropped in there is queued, not released.
//
// The thread may end while it asks for the lock back: during interpreter
// exit, CPython 3.10 to 3.12 ends a daemon thread that calls
// PyEval_RestoreThread with pthread_exit, which glibc carries out as a forced
// unwind (abi::__forced_unwind) through every C++ frame up to the thread's
// start. So the lock is taken back in ordinary code, never in a destructor
// (implicitly noexcept, which would turn the unwind into std::terminate);
// the count stays 0 until the lock is held, so references dropped while the
// thread unwinds are queued, never released without the lock; and every frame
// between here and the interpreter lets the unwind pass (see guard.cpp).

#include "module/runtime/attach.hpp"
#include "module/runtime/python.hpp"

#include <cxxabi.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// A forced unwind carries no exception object, so a handler of
// abi::__forced_unwind& binds its reference to null; the handlers only
// rethrow and never read it. UndefinedBehaviorSanitizer reports that binding
// as a null reference, so the functions that hold such a handler are left
// out of its null check.
#define QB_CATCHES_FORCED_UNWIND __attribute__((no_sanitize("null")))

namespace quenbrix::module {

// The interpreter lock released by the calling thread, with its attach count
// saved and set to 0 until reacquire().
class ReleasedLock {
 public:
  ReleasedLock() noexcept : saved_count_(attach_count()) {
    attach_count() = 0;
    state_ = PyEval_SaveThread();
  }
  ReleasedLock(const ReleasedLock&) = delete;
  ReleasedLock& operator=(const ReleasedLock&) = delete;

  // Takes the lock back, then restores the count and applies the deferred
  // releases. Does not return when the interpreter ends the thread instead
  // (the forced unwind above), so it must not be called from a destructor.
  void reacquire() {
    PyEval_RestoreThread(state_);
    attach_count() = saved_count_;
    apply_deferred_releases();
  }

 private:
  long saved_count_;
  PyThreadState* state_;
};

template <class Work>
QB_CATCHES_FORCED_UNWIND std::invoke_result_t<Work&> without_gil(Work&& work) {
  using Out = std::invoke_result_t<Work&>;
  static_assert(!std::is_void_v<Out> && !std::is_reference_v<Out>, "work returns a value");
  ReleasedLock released;
  std::optional<Out> out;
  std::exception_ptr failure;
  try {
    out.emplace(work());
  } catch (abi::__forced_unwind&) {
    throw;  // the thread is being ended without the lock; let it go
  } catch (...) {
    failure = std::current_exception();
  }
  released.reacquire();
  if (failure) std::rethrow_exception(failure);
  return std::move(*out);
}

}  // namespace quenbrix::module
