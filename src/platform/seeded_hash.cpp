/*
 * Derives per-map hash keys from a base drawn once per process, from the random source or else
 * from the clock and a stack address.
 */
#include "platform/seeded_hash.hpp"

#include <atomic>
#include <chrono>

#include "platform/random.hpp"

namespace quenbrix::platform {
namespace {

HashKeys process_keys() {
  HashKeys keys{};
  if (!platform::fill_random_bytes(&keys, sizeof keys)) {
    // No random source: a seed that still differs between runs.
    auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    keys.k0 = now ^ reinterpret_cast<std::uintptr_t>(&keys);
    keys.k1 = (now << 17) ^ 0x9e3779b97f4a7c15ULL;
  }
  return keys;
}

}  // namespace

HashKeys fresh_hash_keys() {
  static const HashKeys base = process_keys();
  static std::atomic<std::uint64_t> counter{0};
  // Each call adds its own counter value to k0, so successive maps get distinct first keys.
  return HashKeys{base.k0 + counter.fetch_add(1, std::memory_order_relaxed), base.k1};
}

}  // namespace quenbrix::platform
