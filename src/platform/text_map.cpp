#include "platform/text_map.hpp"

#include <cstring>
#include <new>

namespace quenbrix::platform::text_map_detail {

// A block's bytes follow its header in the same allocation.
struct KeyArena::Block {
  Block* previous;
  std::size_t capacity;
  char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
};

namespace {
// The first block is small, so the many tiny per-note sets stay cheap; each
// later block doubles, so N keys need O(log N) blocks.
constexpr std::size_t kFirstBlockBytes = 64 - 2 * sizeof(void*);
}  // namespace

std::string_view KeyArena::store(std::string_view key) {
  if (key.empty()) return {};
  if (key.size() > left_) {
    const std::size_t doubled = head_ ? head_->capacity * 2 : kFirstBlockBytes;
    const std::size_t capacity = std::max(doubled, key.size());
    void* memory = ::operator new(sizeof(Block) + capacity);
    Block* block = new (memory) Block{head_, capacity};
    head_ = block;
    cursor_ = block->bytes();
    left_ = capacity;
  }
  std::memcpy(cursor_, key.data(), key.size());
  const std::string_view stored(cursor_, key.size());
  cursor_ += key.size();
  left_ -= key.size();
  return stored;
}

std::size_t KeyArena::block_count() const noexcept {
  std::size_t count = 0;
  for (const Block* b = head_; b; b = b->previous) ++count;
  return count;
}

void KeyArena::release() noexcept {
  while (head_) {
    Block* previous = head_->previous;
    head_->~Block();
    ::operator delete(head_);
    head_ = previous;
  }
  cursor_ = nullptr;
  left_ = 0;
}

std::size_t bucket_count_for(std::size_t entries) noexcept {
  std::size_t count = 16;
  while (count / 4 * 3 < entries) count *= 2;
  return count;
}

}  // namespace quenbrix::platform::text_map_detail
