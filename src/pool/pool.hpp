#pragma once
// Named, per-process worker pools.
//
// Bulk work (parsing files, literal search, filesystem checks) runs on three
// process-wide pools. A pool is built by the first call that needs it and
// kept for the life of the process; a process created by fork builds its own
// on first use and abandons the inherited one. Plain C++: nothing here
// touches Python, so callers release the interpreter lock around a job
// themselves.
//
// Typical use from a Python-facing body:
//
//     auto built = get_or_build_pool(PARSE_POOL);
//     if (!built) -> raise "cannot create parser workers: " + built.error()
//     ... release the interpreter lock ...
//     std::vector<T> out = parallel_map<T>(*(*built)->pool, n,
//                                          [&](std::size_t i) { return work(i); });
//     ... re-acquire the lock ...
//
// A C++ exception thrown by the work is carried back and rethrown on the
// calling thread once every piece of the job has finished.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/expected.hpp"

namespace quenbrix::pool {

class ThreadPool;

// One unit of queued work. Whoever waits for it owns it (usually on its
// stack); `wait_mutex`/`wait_cv` are where the waiter sleeps, and are
// signalled under the mutex when the job completes.
struct Job {
  void (*run)(Job& self, bool migrated) = nullptr;
  void* context = nullptr;
  std::exception_ptr error;
  std::atomic<bool> done{false};
  std::mutex* wait_mutex = nullptr;
  std::condition_variable* wait_cv = nullptr;
  const void* pushed_by = nullptr;  // identity of the pushing thread
};

// A running pool of n named worker threads, "{name}-{i}" for i from 0.
class ThreadPool {
 public:
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  ~ThreadPool();  // shuts down and joins the workers

  // Starts `threads` workers (at least one) in index order. If one cannot be
  // started, the ones already started are stopped and the error is
  // "{description} (os error {number})".
  static platform::Expected<std::unique_ptr<ThreadPool>, std::string> start(std::string name,
                                                                            std::size_t threads);

  const std::string& name() const { return name_; }
  std::size_t thread_count() const { return workers_.size(); }

  // Runs `f` on the pool and returns its result (or rethrows its exception).
  // From a thread that is no pool's worker: queues the job and blocks until
  // it is done. From a worker of this pool: runs `f` at once, inline. From a
  // worker of another pool: queues the job here and keeps executing its own
  // pool's work until the job is done.
  template <class F>
  std::invoke_result_t<F&> install(F&& f);

  // Runs `a()` and `b(migrated)` possibly in parallel and returns both
  // results; `migrated` tells `b` that another worker took it. Only valid
  // on a worker of this pool (inside install).
  template <class A, class B>
  auto join(A&& a, B&& b) -> std::pair<std::invoke_result_t<A&>, std::invoke_result_t<B&, bool>>;

  // Tells the workers to stop, wakes them and waits until they have exited.
  // Only for a pool no job can reach any more.
  void shutdown();

  // The pool whose worker the calling thread is, or nullptr.
  static ThreadPool* current();

 private:
  explicit ThreadPool(std::string name);
  void worker_main(std::size_t index);
  void push(Job& job);
  bool take_back(Job& job);
  void help_until_done(Job& job);
  void run_queued(Job& job);
  static void execute(Job& job);

  std::string name_;
  std::vector<struct Worker*> workers_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job*> queue_;
  bool stopping_ = false;
  // Workers that have named themselves, which start() waits for.
  std::size_t named_ = 0;
  std::condition_variable named_cv_;
};

// Full name of the calling worker thread ("quenbrix-parse-12"), or "" on a
// thread that is no pool's worker. The kernel keeps only the first 15 bytes
// of a thread's name, so this is where the whole name can be read.
const std::string& current_worker_name();

// "{name}-{index}".
std::string worker_thread_name(std::string_view name, std::size_t index);

// A pool built in one process, with the id of that process.
struct PoolInstance {
  std::shared_ptr<ThreadPool> pool;
  int pid = 0;
};

// Process-wide pool descriptor; `current` is empty until first use.
struct WorkerPool {
  const char* name;
  std::uint64_t thread_cap;
  std::atomic<PoolInstance*> current{nullptr};
};

extern WorkerPool PARSE_POOL;   // "quenbrix-parse", cap 16
extern WorkerPool SEARCH_POOL;  // "quenbrix-search", cap 8
extern WorkerPool PATH_POOL;    // "quenbrix-path", cap 8

// The built instance (valid until the process ends), or the build error's
// text.
using PoolBuild = platform::Expected<PoolInstance*, std::string>;

// The descriptor's pool for this process, built on first use (or when the
// installed one was built by a parent before a fork). Lock-free: a new pool
// is installed by compare-and-swap; a thread that loses the race shuts its
// own pool down and uses the winner's.
PoolBuild get_or_build_pool(WorkerPool& descriptor);

// Worker count for a new pool: RAYON_NUM_THREADS, else RAYON_RS_NUM_CPUS,
// when set to an unsigned decimal above 0 (used uncapped); otherwise (and
// when RAYON_NUM_THREADS is "0") min(online processors, thread_cap).
std::uint64_t pool_thread_count(std::uint64_t thread_cap);

// Most workers a pool gets; larger counts are cut to this.
inline constexpr std::uint64_t kMaxPoolThreads = 65535;

// Splits [0, n) into contiguous ranges by repeated halving (split budget:
// the pool's thread count, renewed when a range moves to another worker),
// calls leaf(begin, end) -> R on each range, and joins the results with
// combine(left, right) -> R, left before right. When `stop` is given and set,
// a range is neither split nor processed and yields R{}. A `split_budget`
// above the thread count starts with finer ranges, for items whose costs
// differ widely (a range, once started, is never split again). Runs on
// `pool` through install.
template <class R, class Leaf, class Combine>
R parallel_reduce(ThreadPool& pool, std::size_t n, Leaf&& leaf, Combine&& combine,
                  const std::atomic<bool>* stop = nullptr, std::size_t split_budget = 0);

// fn(i) for every i in [0, n); results in index order.
template <class T, class Fn>
std::vector<T> parallel_map(ThreadPool& pool, std::size_t n, Fn&& fn);

// fn(i) for every i in [0, n), for work that writes its own result slot.
template <class Fn>
void parallel_for(ThreadPool& pool, std::size_t n, Fn&& fn);

// ---------------------------------------------------------------------------
// Implementation of the templates.

namespace detail {

template <class T>
struct Slot {
  std::optional<T> value;
  template <class F, class... Args>
  void fill(F& f, Args&&... args) {
    value.emplace(f(std::forward<Args>(args)...));
  }
  T take() { return std::move(*value); }
};

template <>
struct Slot<void> {
  template <class F, class... Args>
  void fill(F& f, Args&&... args) {
    f(std::forward<Args>(args)...);
  }
  void take() {}
};

}  // namespace detail

template <class F>
std::invoke_result_t<F&> ThreadPool::install(F&& f) {
  using R = std::invoke_result_t<F&>;
  if (current() == this) return f();
  struct Context {
    F& f;
    detail::Slot<R> slot;
  } context{f, {}};
  Job job;
  job.context = &context;
  job.run = [](Job& self, bool) {
    static_cast<Context*>(self.context)->slot.fill(static_cast<Context*>(self.context)->f);
  };
  run_queued(job);
  if (job.error) std::rethrow_exception(job.error);
  return context.slot.take();
}

template <class A, class B>
auto ThreadPool::join(A&& a, B&& b)
    -> std::pair<std::invoke_result_t<A&>, std::invoke_result_t<B&, bool>> {
  using RA = std::invoke_result_t<A&>;
  using RB = std::invoke_result_t<B&, bool>;
  struct Context {
    B& b;
    std::optional<RB> out;
  } context{b, std::nullopt};
  Job job_b;
  job_b.context = &context;
  job_b.run = [](Job& self, bool migrated) {
    auto* c = static_cast<Context*>(self.context);
    c->out.emplace(c->b(migrated));
  };
  job_b.wait_mutex = &mutex_;
  job_b.wait_cv = &cv_;
  push(job_b);

  std::optional<RA> out_a;
  std::exception_ptr error_a;
  try {
    out_a.emplace(a());
  } catch (...) {
    error_a = std::current_exception();
  }
  // `b` lives on this stack: it must be finished before anything returns.
  if (take_back(job_b)) {
    execute(job_b);
  } else {
    help_until_done(job_b);
  }
  if (error_a) std::rethrow_exception(error_a);
  if (job_b.error) std::rethrow_exception(job_b.error);
  return {std::move(*out_a), std::move(*context.out)};
}

namespace detail {

template <class R, class Leaf, class Combine>
R bridge(ThreadPool& pool, std::size_t begin, std::size_t end, std::size_t splits, bool migrated,
         Leaf& leaf, Combine& combine, const std::atomic<bool>* stop) {
  if (stop != nullptr && stop->load(std::memory_order_relaxed)) return R{};
  bool split = false;
  if (end - begin >= 2) {
    if (migrated) {
      splits = std::max(splits / 2, pool.thread_count());
      split = true;
    } else if (splits > 0) {
      splits /= 2;
      split = true;
    }
  }
  if (!split) return leaf(begin, end);
  const std::size_t mid = begin + (end - begin) / 2;
  auto [left, right] = pool.join(
      [&] { return bridge<R>(pool, begin, mid, splits, false, leaf, combine, stop); },
      [&](bool moved) { return bridge<R>(pool, mid, end, splits, moved, leaf, combine, stop); });
  return combine(std::move(left), std::move(right));
}

struct Unit {};

}  // namespace detail

template <class R, class Leaf, class Combine>
R parallel_reduce(ThreadPool& pool, std::size_t n, Leaf&& leaf, Combine&& combine,
                  const std::atomic<bool>* stop, std::size_t split_budget) {
  const std::size_t splits = std::max(split_budget, pool.thread_count());
  return pool.install(
      [&]() -> R { return detail::bridge<R>(pool, 0, n, splits, false, leaf, combine, stop); });
}

template <class T, class Fn>
std::vector<T> parallel_map(ThreadPool& pool, std::size_t n, Fn&& fn) {
  return parallel_reduce<std::vector<T>>(
      pool, n,
      [&](std::size_t begin, std::size_t end) {
        std::vector<T> out;
        out.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) out.push_back(fn(i));
        return out;
      },
      [](std::vector<T> left, std::vector<T> right) {
        if (left.empty()) return right;
        left.reserve(left.size() + right.size());
        for (auto& item : right) left.push_back(std::move(item));
        return left;
      });
}

template <class Fn>
void parallel_for(ThreadPool& pool, std::size_t n, Fn&& fn) {
  parallel_reduce<detail::Unit>(
      pool, n,
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) fn(i);
        return detail::Unit{};
      },
      [](detail::Unit, detail::Unit) { return detail::Unit{}; });
}

}  // namespace quenbrix::pool
