#include "workspace/index_value.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quenbrix::workspace {

CandidateGroup::CandidateGroup(const CandidateGroup& other)
    : size_(other.size_), capacity_(1), inline_(0) {
  if (other.capacity_ == 1) {
    inline_ = other.inline_;
    return;
  }
  heap_ = new std::uint64_t[other.size_];
  capacity_ = other.size_;
  std::copy(other.begin(), other.end(), heap_);
}

CandidateGroup::CandidateGroup(CandidateGroup&& other) noexcept
    : size_(1), capacity_(1), inline_(0) {
  take(other);
}

CandidateGroup& CandidateGroup::operator=(const CandidateGroup& other) {
  if (this != &other) *this = CandidateGroup(other);
  return *this;
}

CandidateGroup& CandidateGroup::operator=(CandidateGroup&& other) noexcept {
  if (this != &other) {
    release();
    take(other);
  }
  return *this;
}

void CandidateGroup::take(CandidateGroup& other) noexcept {
  size_ = other.size_;
  capacity_ = other.capacity_;
  if (other.capacity_ == 1) {
    inline_ = other.inline_;
  } else {
    heap_ = other.heap_;
    // The moved-from group keeps a valid single member, so it stays
    // never empty and safe to destroy.
    other.size_ = 1;
    other.capacity_ = 1;
    other.inline_ = heap_[0];
  }
}

CandidateGroup::~CandidateGroup() { release(); }

void CandidateGroup::release() noexcept {
  if (capacity_ != 1) delete[] heap_;
  capacity_ = 1;
}

void CandidateGroup::push_back(std::uint64_t index) {
  if (size_ == capacity_) {
    // Second member: move to the heap with room for a few more; later
    // growth doubles.
    const std::size_t grown = capacity_ == 1 ? 4 : capacity_ * 2;
    auto* block = new std::uint64_t[grown];
    std::copy(begin(), end(), block);
    release();
    heap_ = block;
    capacity_ = grown;
  }
  (capacity_ == 1 ? &inline_ : heap_)[size_++] = index;
}

void add_to_group(GroupMap& map, std::string_view key, std::uint64_t index) {
  // One probe: a new key gets a group of `index`, a known one appends it.
  auto [group, added] = map.emplace(key, index);
  if (!added) group->second.push_back(index);
}

std::string_view directory_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace quenbrix::workspace
