// Attach count and deferred releases.

#include "module/runtime/attach.hpp"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace quenbrix::module {
namespace {

struct DeferredQueue {
  std::mutex mutex;
  std::vector<PyObject*> objects;
};

// Set once the queue exists, so the guards can skip it cheaply until then.
std::atomic<DeferredQueue*> g_queue{nullptr};

DeferredQueue& queue() {
  // Never destroyed: references may be queued until the very end of the process.
  static DeferredQueue* const created = [] {
    auto* q = new DeferredQueue;
    g_queue.store(q, std::memory_order_release);
    return q;
  }();
  return *created;
}

thread_local long t_attach_count = 0;

}  // namespace

long& attach_count() noexcept { return t_attach_count; }

void defer_release(PyObject* object) noexcept {
  if (object == nullptr) return;
  DeferredQueue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.objects.push_back(object);
}

void release_reference(PyObject* object) noexcept {
  if (object == nullptr) return;
  if (t_attach_count > 0) {
    Py_DecRef(object);
  } else {
    defer_release(object);
  }
}

void apply_deferred_releases() noexcept {
  DeferredQueue* q = g_queue.load(std::memory_order_acquire);
  if (q == nullptr) return;
  std::vector<PyObject*> taken;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    if (q->objects.empty()) return;
    taken.swap(q->objects);
  }
  // Released after unlocking: a release may run a finaliser that drops more
  // references, which must be able to take the mutex.
  for (PyObject* object : taken) Py_DecRef(object);
}

std::size_t deferred_release_count() noexcept {
  DeferredQueue* q = g_queue.load(std::memory_order_acquire);
  if (q == nullptr) return 0;
  std::lock_guard<std::mutex> lock(q->mutex);
  return q->objects.size();
}

}  // namespace quenbrix::module
