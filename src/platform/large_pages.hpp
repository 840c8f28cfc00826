#pragma once
// Memory for large tables that are read at random: hash tables of hundreds
// of thousands of keys. Such a table spans thousands of 4 KiB pages, so
// nearly every probe misses the translation cache as well as the data
// caches. Blocks of 2 MiB and more are aligned to 2 MiB and the kernel is
// asked to back them with huge pages (a request it may decline); smaller
// blocks come from the ordinary allocator.

#include <cstddef>
#include <new>

namespace quenbrix::platform {

// Allocates `bytes` (never 0); throws std::bad_alloc when there is no memory.
void* allocate_large(std::size_t bytes);
// Frees a block from allocate_large of the same size.
void free_large(void* p, std::size_t bytes) noexcept;

// A standard allocator over allocate_large, for vectors that hold such tables.
template <typename T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocate_large(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { free_large(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace quenbrix::platform
