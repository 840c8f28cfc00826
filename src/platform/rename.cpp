#include "platform/rename.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <atomic>
#include <cerrno>
#include <cstdint>

namespace quenbrix::platform {

namespace {

using Renameat2 = int (*)(int, const char*, int, const char*, unsigned int);

// The no-replace flag of renameat2 (Linux ABI value).
constexpr unsigned int kRenameNoReplace = 1;

// Cached lookup: not looked up yet, absent, or the function's address.
const auto kNotLookedUp = reinterpret_cast<void*>(std::uintptr_t{1});
std::atomic<void*> cached_entry{kNotLookedUp};

Renameat2 lookup() {
  void* entry = cached_entry.load(std::memory_order_acquire);
  if (entry == kNotLookedUp) {
    entry = ::dlsym(RTLD_DEFAULT, "renameat2");  // nullptr: absent
    cached_entry.store(entry, std::memory_order_release);
  }
  return reinterpret_cast<Renameat2>(entry);
}

}  // namespace

Expected<void, int> rename_noreplace(const char* source, const char* destination) {
  const Renameat2 call = lookup();
  if (call == nullptr) return unexpected(ENOSYS);
  if (call(AT_FDCWD, source, AT_FDCWD, destination, kRenameNoReplace) != 0)
    return unexpected(errno);
  return {};
}

}  // namespace quenbrix::platform
