#include "pool/pool.hpp"

#include <pthread.h>
#include <cerrno>
#include <cstdlib>

#include "platform/os_error.hpp"
#include "platform/thread.hpp"
#include "unicode/utf8_validate.hpp"

namespace quenbrix::pool {

struct Worker {
  ThreadPool* pool;
  std::size_t index;
  pthread_t thread;
};

namespace {

thread_local ThreadPool* tl_pool = nullptr;
thread_local std::string tl_name;
// Its address identifies the calling thread (to tell a taken-back job from a
// migrated one).
thread_local char tl_identity;

}  // namespace

WorkerPool PARSE_POOL{"quenbrix-parse", 16};
WorkerPool SEARCH_POOL{"quenbrix-search", 8};
WorkerPool PATH_POOL{"quenbrix-path", 8};

std::string worker_thread_name(std::string_view name, std::size_t index) {
  return std::string(name) + "-" + std::to_string(index);
}

const std::string& current_worker_name() { return tl_name; }

ThreadPool* ThreadPool::current() { return tl_pool; }

ThreadPool::ThreadPool(std::string name) : name_(std::move(name)) {}

ThreadPool::~ThreadPool() { shutdown(); }

platform::Expected<std::unique_ptr<ThreadPool>, std::string> ThreadPool::start(
    std::string name, std::size_t threads) {
  std::unique_ptr<ThreadPool> pool(new ThreadPool(std::move(name)));
  threads = std::max<std::size_t>(threads, 1);
  pool->workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    auto* worker = new Worker{pool.get(), i, {}};
    const int rc = ::pthread_create(
        &worker->thread, nullptr,
        [](void* arg) -> void* {
          auto* w = static_cast<Worker*>(arg);
          w->pool->worker_main(w->index);
          return nullptr;
        },
        worker);
    if (rc != 0) {
      delete worker;
      pool->shutdown();
      return platform::unexpected(platform::os_error_text(rc));
    }
    pool->workers_.push_back(worker);
  }
  // Each worker names itself, which cannot fail (naming another thread
  // goes through /proc and can); the pool is handed out once every worker
  // carries its name.
  {
    std::unique_lock lock(pool->mutex_);
    pool->named_cv_.wait(lock, [&] { return pool->named_ == pool->workers_.size(); });
  }
  return pool;
}

void ThreadPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && workers_.empty()) return;
    stopping_ = true;
  }
  cv_.notify_all();
  for (Worker* worker : workers_) {
    ::pthread_join(worker->thread, nullptr);
    delete worker;
  }
  workers_.clear();
}

void ThreadPool::worker_main(std::size_t index) {
  tl_pool = this;
  tl_name = worker_thread_name(name_, index);
  platform::set_thread_name(::pthread_self(), tl_name);
  std::unique_lock lock(mutex_);
  ++named_;
  named_cv_.notify_all();
  for (;;) {
    cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job* job = queue_.front();
    queue_.pop_front();
    lock.unlock();
    execute(*job);
    lock.lock();
  }
}

void ThreadPool::push(Job& job) {
  job.pushed_by = &tl_identity;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(&job);
  }
  cv_.notify_one();
}

bool ThreadPool::take_back(Job& job) {
  std::lock_guard lock(mutex_);
  // A job just pushed is usually the newest one, so search from the back.
  for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
    if (*it == &job) {
      queue_.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

void ThreadPool::execute(Job& job) {
  const bool migrated = job.pushed_by != &tl_identity;
  try {
    job.run(job, migrated);
  } catch (...) {
    job.error = std::current_exception();
  }
  // Signal under the waiter's mutex: once it is released the waiter may
  // return and destroy the job, so nothing of the job is touched after.
  std::mutex* mutex = job.wait_mutex;
  std::condition_variable* cv = job.wait_cv;
  std::lock_guard lock(*mutex);
  job.done.store(true, std::memory_order_release);
  cv->notify_all();
}

void ThreadPool::help_until_done(Job& job) {
  std::unique_lock lock(mutex_);
  while (!job.done.load(std::memory_order_acquire)) {
    if (!queue_.empty()) {
      Job* other = queue_.front();
      queue_.pop_front();
      lock.unlock();
      execute(*other);
      lock.lock();
      continue;
    }
    cv_.wait(lock);
  }
}

void ThreadPool::run_queued(Job& job) {
  ThreadPool* own = current();
  if (own != nullptr) {
    // A worker of another pool keeps serving its own pool meanwhile.
    job.wait_mutex = &own->mutex_;
    job.wait_cv = &own->cv_;
    push(job);
    own->help_until_done(job);
    return;
  }
  std::mutex mutex;
  std::condition_variable cv;
  job.wait_mutex = &mutex;
  job.wait_cv = &cv;
  push(job);
  std::unique_lock lock(mutex);
  const auto done = [&] { return job.done.load(std::memory_order_acquire); };
  // Should the thread be ended while it waits (cancelled: a forced unwind
  // out of the wait, with the mutex held again), the job, its context and
  // this mutex live on the stack that the unwind is about to free, and
  // workers may still be writing into them. So the unwind first waits here
  // for the job to finish, with cancellation off so that this wait cannot
  // be cut short. After a normal wait the job is done and this does nothing.
  struct FinishBeforeLeaving {
    std::unique_lock<std::mutex>& lock;
    std::condition_variable& cv;
    const decltype(done)& is_done;
    ~FinishBeforeLeaving() {
      if (is_done()) return;
      int previous = 0;
      ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
      cv.wait(lock, is_done);
      ::pthread_setcancelstate(previous, nullptr);
    }
  } finish{lock, cv, done};
  cv.wait(lock, done);
}

namespace {

// One optional "+", then ASCII digits only, fitting in 64 bits.
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint64_t> env_count(const char* variable) {
  const char* raw = std::getenv(variable);
  if (raw == nullptr) return std::nullopt;
  const std::string_view text(raw);
  if (unicode::validate_utf8(text)) return std::nullopt;
  return parse_unsigned_decimal(text);
}

}  // namespace

std::uint64_t pool_thread_count(std::uint64_t thread_cap) {
  auto count = env_count("RAYON_NUM_THREADS");
  if (!count) count = env_count("RAYON_RS_NUM_CPUS");
  if (count && *count > 0) return *count;
  return std::min<std::uint64_t>(platform::online_processor_count(), thread_cap);
}

PoolBuild get_or_build_pool(WorkerPool& descriptor) {
  const int pid = platform::current_process_id();
  for (;;) {
    PoolInstance* seen = descriptor.current.load(std::memory_order_acquire);
    if (seen != nullptr && seen->pid == pid) return seen;

    const std::uint64_t count = std::min(pool_thread_count(descriptor.thread_cap), kMaxPoolThreads);
    auto pool = ThreadPool::start(descriptor.name, static_cast<std::size_t>(count));
    if (!pool) return platform::unexpected(std::move(pool).error());

    auto* instance = new PoolInstance{std::shared_ptr<ThreadPool>(std::move(pool).value()), pid};
    if (descriptor.current.compare_exchange_strong(seen, instance, std::memory_order_acq_rel)) {
      // An instance inherited from the parent process is abandoned: its
      // threads do not exist here, so it is neither shut down nor freed.
      return instance;
    }
    instance->pool->shutdown();
    delete instance;
  }
}

}  // namespace quenbrix::pool
