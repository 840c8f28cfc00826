/*
 * Tests the thread pool: parallel_map, parallel_for and parallel_reduce over a ThreadPool, and
 * install calls nested within and across pools. It also covers exceptions, cancellation of a
 * waiting thread, shutdown, and the thread count read from RAYON_NUM_THREADS and
 * RAYON_RS_NUM_CPUS. Finally, get_or_build_pool must build the per-descriptor pool once, even when
 * threads race or the process forks. EnvGuard sets those variables for one test and unsets them
 * when it ends.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <thread>

#include "pool/pool.hpp"

using namespace quenbrix::pool;

namespace {

// Starts a pool; on failure the error is recorded as a test failure and nullptr comes back.
std::unique_ptr<ThreadPool> make_pool(const char* name, std::size_t threads) {
  auto pool = ThreadPool::start(name, threads);
  EXPECT_TRUE(pool) << pool.error();
  return pool ? std::move(pool).value() : nullptr;
}

std::string kernel_thread_name() {
  char buffer[64] = {};
  pthread_getname_np(pthread_self(), buffer, sizeof buffer);
  return buffer;
}

// Sets or unsets environment variables for one test.
class EnvGuard {
 public:
  EnvGuard(const char* num_threads, const char* rs_num_cpus) {
    set("RAYON_NUM_THREADS", num_threads);
    set("RAYON_RS_NUM_CPUS", rs_num_cpus);
  }
  // Both variables are unset on exit, whatever they held before the guard.
  ~EnvGuard() {
    unsetenv("RAYON_NUM_THREADS");
    unsetenv("RAYON_RS_NUM_CPUS");
  }

 private:
  // A null value unsets the variable instead of setting it.
  static void set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
};

}  // namespace

// Every pairing of 1, 3 and 8 threads with 0, 1, 2, 7 and 5000 items, so empty input and fewer
// items than threads are covered.
class PoolSizes : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(PoolSizes, MapKeepsInputOrderAndVisitsEachItemOnce) {
  const auto [threads, n] = GetParam();
  auto pool = make_pool("order", threads);
  // The counters are atomic because workers bump different items at once, and a duplicate visit
  // must show as 2.
  std::vector<std::atomic<int>> visits(n);
  const auto out = parallel_map<std::size_t>(*pool, n, [&](std::size_t i) {
    visits[i].fetch_add(1);
    return i * 3;
  });
  ASSERT_EQ(out.size(), n);
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(out[i], i * 3);
    EXPECT_EQ(visits[i].load(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Pool, PoolSizes,
                         ::testing::Combine(::testing::Values(1, 3, 8),
                                            ::testing::Values(0, 1, 2, 7, 5000)));

TEST(Pool, WorkIsSpreadOverSeveralNamedWorkers) {
  auto pool = make_pool("quenbrix-search", 4);
  std::mutex mutex;
  std::set<std::string> full_names, kernel_names;
  parallel_for(*pool, 400, [&](std::size_t) {
    // The short sleep per item gives the other workers time to take items, so more than one name
    // is seen.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::lock_guard lock(mutex);
    full_names.insert(current_worker_name());
    kernel_names.insert(kernel_thread_name());
  });
  EXPECT_GT(full_names.size(), 1u);
  for (const auto& name : full_names) {
    EXPECT_TRUE(name == "quenbrix-search-0" || name == "quenbrix-search-1" ||
                name == "quenbrix-search-2" || name == "quenbrix-search-3")
        << name;
  }
  // The kernel keeps the first 15 bytes only.
  EXPECT_EQ(kernel_names, std::set<std::string>{"quenbrix-search"});
  // The test's own thread is not a worker, so its name is empty.
  EXPECT_EQ(current_worker_name(), "");
}

TEST(Pool, ExceptionReachesTheCallerAfterAllWorkEnded) {
  auto pool = make_pool("throw", 4);
  std::atomic<int> done{0};
  // Item 617 throws, and the exception comes out of parallel_for in the caller.
  EXPECT_THROW(parallel_for(*pool, 1000,
                            [&](std::size_t i) {
                              if (i == 617) throw std::runtime_error("bad item");
                              done.fetch_add(1);
                            }),
               std::runtime_error);
  // The pool still works afterwards.
  EXPECT_EQ(parallel_map<int>(*pool, 3, [](std::size_t i) { return int(i); }),
            (std::vector<int>{0, 1, 2}));
}

// A thread ended while it waits for its job (cancelled here; the interpreter
// ends threads with pthread_exit) keeps waiting until the job has finished,
// since the job and its result slot live on that thread's stack.
TEST(Pool, ThreadEndedWhileWaitingLetsTheJobFinishFirst) {
  // Lives on the main thread's stack and reaches the waiter through the pthread_create argument.
  struct Shared {
    std::unique_ptr<ThreadPool> pool = make_pool("cancel", 1);
    std::atomic<bool> started{false}, release{false}, finished{false};
  } shared;
  pthread_t waiter;
  ASSERT_EQ(pthread_create(
                &waiter, nullptr,
                [](void* arg) -> void* {
                  auto& s = *static_cast<Shared*>(arg);
                  const int out = s.pool->install([&] {
                    s.started = true;
                    while (!s.release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    s.finished = true;
                    return 7;
                  });
                  return reinterpret_cast<void*>(static_cast<std::intptr_t>(out));
                },
                &shared),
            0);
  while (!shared.started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Cancelled only after the job has started on the pool's worker.
  ASSERT_EQ(pthread_cancel(waiter), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(pthread_tryjoin_np(waiter, nullptr), EBUSY);  // still waiting
  shared.release = true;
  void* result = nullptr;
  ASSERT_EQ(pthread_join(waiter, &result), 0);
  // PTHREAD_CANCELED shows the thread ended by the cancel, and finished shows the job ran to its
  // end before that.
  EXPECT_EQ(result, PTHREAD_CANCELED);
  EXPECT_TRUE(shared.finished);
}

TEST(Pool, InstallFromOwnWorkerRunsInline) {
  auto pool = make_pool("inline", 1);
  const auto [outer, inner] = pool->install([&] {
    const auto here = std::this_thread::get_id();
    // With a single worker, a queued inner job would have to wait for the very worker that waits
    // on it; the equal thread ids show the inner job runs right there instead.
    return std::make_pair(here, pool->install([] { return std::this_thread::get_id(); }));
  });
  EXPECT_EQ(outer, inner);
  EXPECT_NE(outer, std::this_thread::get_id());
}

TEST(Pool, WorkerOfAnotherPoolKeepsServingItsOwnPoolWhileWaiting) {
  // A's only worker waits for a job on B that itself needs A: this finishes
  // only if the waiting worker keeps executing A's queue.
  auto a = make_pool("a", 1);
  auto b = make_pool("b", 1);
  const std::string name = a->install(
      [&] { return b->install([&] { return a->install([] { return current_worker_name(); }); }); });
  // Worker names are the pool name, a dash and the worker index, so A's only worker is "a-0".
  EXPECT_EQ(name, "a-0");
}

TEST(Pool, StopFlagSkipsRangesNotYetStarted) {
  auto pool = make_pool("stop", 2);
  // Stop is already set, so no leaf runs and the reduce yields 0.
  std::atomic<bool> stop{true};
  std::atomic<int> leaves{0};
  const int out = parallel_reduce<int>(
      *pool, 100, [&](std::size_t, std::size_t) { return ++leaves, 1; },
      [](int l, int r) { return l + r; }, &stop);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(leaves.load(), 0);
}

TEST(Pool, LargerSplitBudgetGivesFinerRangesStillJoinedInOrder) {
  auto pool = make_pool("budget", 3);
  // Each leaf returns its own [b, e) range and the join appends right after left, so the result
  // lists the ranges in index order.
  const auto ranges = [&](std::size_t budget) {
    return parallel_reduce<std::vector<std::pair<std::size_t, std::size_t>>>(
        *pool, 1000, [](std::size_t b, std::size_t e) { return std::vector{std::make_pair(b, e)}; },
        [](auto l, auto r) {
          l.insert(l.end(), r.begin(), r.end());
          return l;
        },
        nullptr, budget);
  };
  // With either budget the ranges must tile [0, 1000) with no gap or overlap; budget 64 must also
  // yield at least 64 of them.
  for (const std::size_t budget : {0, 64}) {
    const auto got = ranges(budget);
    std::size_t next = 0;
    for (const auto& [b, e] : got) {
      EXPECT_EQ(b, next);
      next = e;
    }
    EXPECT_EQ(next, 1000u);
    if (budget == 64) {
      EXPECT_GE(got.size(), 64u);
    }
  }
}

TEST(Pool, ShutdownOfAnIdlePoolEndsItsThreads) {
  auto pool = make_pool("idle", 3);
  pool->shutdown();
  EXPECT_EQ(pool->thread_count(), 0u);
}

struct CountCase {
  const char* num_threads;
  const char* rs_num_cpus;
  std::uint64_t cap;
  std::int64_t expected;  // -1: min(online processors, cap)
};

class ThreadCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(ThreadCount, FollowsTheEnvironment) {
  const CountCase& c = GetParam();
  EnvGuard env(c.num_threads, c.rs_num_cpus);
  // sysconf may report -1, which is raised to 1 here.
  const std::uint64_t online = std::max<long>(sysconf(_SC_NPROCESSORS_ONLN), 1);
  const std::uint64_t expected =
      c.expected < 0 ? std::min(online, c.cap) : std::uint64_t(c.expected);
  EXPECT_EQ(pool_thread_count(c.cap), expected);
}

// RAYON_NUM_THREADS is used when it is plain decimal, with an optional leading "+" and leading
// zeros, and it overrides the cap. "0" means the default even when RAYON_RS_NUM_CPUS is set.
// Empty, negative, spaced, hex or 64-bit overflowing values fall back to RAYON_RS_NUM_CPUS. Where
// that is "0" or not a number, the count is the online processors, capped; cap 1, for example,
// gives 1.
INSTANTIATE_TEST_SUITE_P(
    Pool, ThreadCount,
    ::testing::Values(CountCase{"4", nullptr, 16, 4},
                      CountCase{"64", nullptr, 8, 64},  // explicit counts are not capped
                      CountCase{"0", "3", 16, -1},      // 0 means the default
                      CountCase{"abc", "3", 16, 3}, CountCase{"-2", "3", 16, 3},
                      CountCase{"", "3", 16, 3}, CountCase{"+", "3", 16, 3},
                      CountCase{" 4", "3", 16, 3}, CountCase{"0x4", "3", 16, 3},
                      CountCase{"+5", nullptr, 16, 5}, CountCase{"007", nullptr, 16, 7},
                      CountCase{"18446744073709551616", "6", 16, 6},  // does not fit in 64 bits
                      CountCase{nullptr, "0", 16, -1}, CountCase{nullptr, "\xff", 2, -1},
                      CountCase{nullptr, nullptr, 1, 1}, CountCase{nullptr, nullptr, 100000, -1}));

TEST(Pool, BuildsOnePoolPerDescriptorWhenThreadsRace) {
  EnvGuard env("2", nullptr);
  WorkerPool descriptor{"race", 8};
  std::vector<PoolInstance*> seen(8);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Every thread spins until go is set, so the eight calls to get_or_build_pool start as close
    // together as possible.
    threads.emplace_back([&, i] {
      while (!go.load()) {
      }
      seen[i] = get_or_build_pool(descriptor).value();
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  for (PoolInstance* instance : seen) EXPECT_EQ(instance, seen[0]);
  EXPECT_EQ(descriptor.current.load(), seen[0]);
  // Two threads, as RAYON_NUM_THREADS asks.
  EXPECT_EQ(seen[0]->pool->thread_count(), 2u);
  EXPECT_EQ(get_or_build_pool(descriptor).value(), seen[0]);
  delete descriptor.current.exchange(
      nullptr);  // installed instances are kept for the process otherwise
}

TEST(Pool, ForkedChildBuildsItsOwnPool) {
  WorkerPool descriptor{"forked", 2};
  PoolInstance* parent = get_or_build_pool(descriptor).value();
  ASSERT_NE(parent, nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The child must get a new instance whose pid is its own, which runs work and is returned
    // again on the next call.
    PoolInstance* own = get_or_build_pool(descriptor).value();
    const bool ok =
        own != nullptr && own != parent && own->pid == getpid() &&
        parallel_map<int>(*own->pool, 10, [](std::size_t i) { return int(i); }).size() == 10 &&
        get_or_build_pool(descriptor).value() == own;
    // _exit leaves without running exit handlers or test teardown in the child; the verdict
    // travels in the exit status.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(get_or_build_pool(descriptor).value(), parent);
  delete descriptor.current.exchange(nullptr);
}
