#include "platform/large_pages.hpp"

#include <sys/mman.h>

#include <cstdlib>

namespace quenbrix::platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* allocate_large(std::size_t bytes) {
  if (bytes < kHugePage) {
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  const std::size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p == nullptr) throw std::bad_alloc();
  // Advice only: without transparent huge pages the block stays in 4 KiB
  // pages and works the same.
  (void)madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

void free_large(void* p, std::size_t) noexcept { std::free(p); }

}  // namespace quenbrix::platform
