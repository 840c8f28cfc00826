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

#include "module/attach.hpp"
#include "module/python.hpp"

#include <utility>

namespace quenbrix::module {

class LockReleased {
 public:
  LockReleased() noexcept : saved_count_(attach_count()) {
    attach_count() = 0;
    state_ = PyEval_SaveThread();
  }
  ~LockReleased() {
    PyEval_RestoreThread(state_);
    attach_count() = saved_count_;
    apply_deferred_releases();
  }
  LockReleased(const LockReleased&) = delete;
  LockReleased& operator=(const LockReleased&) = delete;

 private:
  long saved_count_;
  PyThreadState* state_;
};

template <class Work>
decltype(auto) without_gil(Work&& work) {
  LockReleased released;
  return std::forward<Work>(work)();
}

}  // namespace quenbrix::module
