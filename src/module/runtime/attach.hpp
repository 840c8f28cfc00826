#pragma once
// Per-thread attach count and the process-wide list of deferred releases.
//
// The attach count says whether the current thread may touch reference counts
// right now: every entry guard raises it on entry and lowers it on exit, and a
// body that releases the interpreter lock around bulk work saves it and sets
// it to 0 until the lock is back (see gil.hpp). A negative count forbids
// attaching on the thread altogether.
//
// A reference dropped while the count is 0 or less (a worker thread, or a
// Python thread between releasing and re-acquiring the lock) is never
// released there: it is appended to the deferred list, and the next guard
// entry (or the end of a lock-free section) releases it holding the lock.

#include "module/runtime/python.hpp"

#include <cstddef>

namespace quenbrix::module {

// The calling thread's attach count (starts at 0 on every thread).
long& attach_count() noexcept;

// Releases `object` now when the thread's attach count is positive, otherwise
// queues it on the deferred list. Null is ignored. Never throws.
void release_reference(PyObject* object) noexcept;

// Appends `object` to the deferred list (creating it on first use).
void defer_release(PyObject* object) noexcept;

// Takes every queued reference out under the mutex and releases them after
// unlocking. Must be called holding the interpreter lock. Cheap when the list
// was never created.
void apply_deferred_releases() noexcept;

// Number of queued references; for tests and diagnostics.
std::size_t deferred_release_count() noexcept;

}  // namespace quenbrix::module
