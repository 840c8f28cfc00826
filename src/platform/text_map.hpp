#pragma once
// Flat, open-addressing hash map and set keyed by text: the workspace
// index's lookup tables and the maps a single parse builds from a note's own
// texts (link labels, heading slugs), which can hold hundreds of thousands
// of keys and must stay cache-friendly.
//
// Entries live in one vector in insertion order; a power-of-two table of
// 8-byte buckets, probed linearly, finds them. A bucket holds the entry's
// position and the high 32 bits of its hash, so most probes that miss stop
// at the bucket, and eight buckets share a cache line: a table of a million
// keys stays small enough for the caches. Each entry keeps its full 64-bit
// hash, so a probe compares hashes before key bytes and growing the table
// never hashes a key again. A map holds fewer than 2^32 - 1 entries. Key bytes are copied into
// an append-only arena owned by the map: blocks that double in size and
// never move, so a map of N keys makes O(log N) allocations for its keys and
// every key view the map hands out stays valid for the map's lifetime.
//
// Values are stored in the entry vector and move when it grows: a reference
// or iterator to a value is valid only until the next insertion. Nothing is
// ever erased.
//
// The hash is SeededHash with a fresh seed per map. Iteration follows
// insertion order; nothing may rely on any order of a map beyond that.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/check.hpp"
#include "platform/large_pages.hpp"
#include "platform/seeded_hash.hpp"

namespace quenbrix::platform {

namespace text_map_detail {

// Append-only storage for key bytes. Stored bytes never move, also not when
// the arena itself is moved; a copy of a map stores its keys anew.
class KeyArena {
 public:
  KeyArena() = default;
  KeyArena(KeyArena&& other) noexcept
      : head_(std::exchange(other.head_, nullptr)),
        cursor_(std::exchange(other.cursor_, nullptr)),
        left_(std::exchange(other.left_, 0)) {}
  KeyArena& operator=(KeyArena&& other) noexcept {
    if (this != &other) {
      release();
      head_ = std::exchange(other.head_, nullptr);
      cursor_ = std::exchange(other.cursor_, nullptr);
      left_ = std::exchange(other.left_, 0);
    }
    return *this;
  }
  KeyArena(const KeyArena&) = delete;
  KeyArena& operator=(const KeyArena&) = delete;
  ~KeyArena() { release(); }

  // A copy of `key` that lives as long as the arena. The empty key takes
  // no space.
  std::string_view store(std::string_view key);

  // Number of blocks allocated so far.
  std::size_t block_count() const noexcept;

 private:
  struct Block;
  void release() noexcept;

  Block* head_ = nullptr;  // newest block; each block links to the one before
  char* cursor_ = nullptr;
  std::size_t left_ = 0;
};

inline constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);
// A free bucket; also one more than the largest entry position.
inline constexpr std::uint32_t kFreeBucket = 0xFFFFFFFFu;

// The bucket tag of a hash: its high half (the low bits pick the bucket).
inline std::uint32_t bucket_tag(std::uint64_t hash) noexcept {
  return static_cast<std::uint32_t>(hash >> 32);
}

// Bucket table of a map with this many entries: none up to this many
// entries (a linear scan of the hashes is as fast), then a power of two kept
// at most three quarters full.
inline constexpr std::size_t kLinearLimit = 8;
std::size_t bucket_count_for(std::size_t entries) noexcept;

}  // namespace text_map_detail

// One entry of a TextMap as iteration and find() show it.
template <typename Value>
struct TextMapEntry {
  const std::string_view first;  // the key, stored in the map's arena
  [[no_unique_address]] Value second;
};

template <typename Value>
class TextMap {
  struct Slot {
    template <typename... Args>
    Slot(std::uint64_t h, std::string_view key, Args&&... args)
        : hash(h), entry{key, Value(std::forward<Args>(args)...)} {}
    std::uint64_t hash;
    TextMapEntry<Value> entry;
  };
  struct Bucket {
    std::uint32_t tag;   // bucket_tag of the entry's hash
    std::uint32_t slot;  // position in slots_, kFreeBucket when free
  };
  // A large table is read at random; it sits on huge pages where the system
  // gives them.
  using BucketTable = std::vector<Bucket, LargePageAllocator<Bucket>>;

  template <bool Const>
  class Iter {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TextMapEntry<Value>;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Const, const value_type&, value_type&>;
    using pointer = std::conditional_t<Const, const value_type*, value_type*>;
    using SlotPtr = std::conditional_t<Const, const Slot*, Slot*>;

    Iter() = default;
    explicit Iter(SlotPtr slot) : slot_(slot) {}
    // A mutable iterator converts to a const one.
    template <bool C = Const, typename = std::enable_if_t<C>>
    Iter(const Iter<false>& other) : slot_(other.slot()) {}

    reference operator*() const { return slot_->entry; }
    pointer operator->() const { return &slot_->entry; }
    Iter& operator++() {
      ++slot_;
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++slot_;
      return old;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.slot_ == b.slot_; }
    SlotPtr slot() const { return slot_; }

   private:
    SlotPtr slot_ = nullptr;
  };

 public:
  using key_type = std::string_view;
  using mapped_type = Value;
  using value_type = TextMapEntry<Value>;
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  TextMap() = default;
  TextMap(TextMap&&) noexcept = default;
  TextMap& operator=(TextMap&&) noexcept = default;
  // A copy keeps the seed and the table and stores its own key bytes.
  TextMap(const TextMap& other) : hash_(other.hash_), buckets_(other.buckets_) {
    slots_.reserve(other.slots_.size());
    for (const Slot& s : other.slots_)
      slots_.emplace_back(s.hash, arena_.store(s.entry.first), s.entry.second);
  }
  TextMap& operator=(const TextMap& other) {
    if (this != &other) *this = TextMap(other);
    return *this;
  }

  std::size_t size() const noexcept { return slots_.size(); }
  bool empty() const noexcept { return slots_.empty(); }
  // Buckets of the probe table (0 while the map is small enough to scan).
  std::size_t bucket_count() const noexcept { return buckets_.size(); }
  // Blocks the key arena has allocated.
  std::size_t key_block_count() const noexcept { return arena_.block_count(); }
  const SeededHash& hash_function() const noexcept { return hash_; }

  iterator begin() noexcept { return iterator(slots_.data()); }
  iterator end() noexcept { return iterator(slots_.data() + slots_.size()); }
  const_iterator begin() const noexcept { return const_iterator(slots_.data()); }
  const_iterator end() const noexcept { return const_iterator(slots_.data() + slots_.size()); }

  iterator find(std::string_view key) {
    const std::size_t at = locate(key);
    return at == text_map_detail::kNoEntry ? end() : iterator(slots_.data() + at);
  }
  const_iterator find(std::string_view key) const {
    const std::size_t at = locate(key);
    return at == text_map_detail::kNoEntry ? end() : const_iterator(slots_.data() + at);
  }
  bool contains(std::string_view key) const { return locate(key) != text_map_detail::kNoEntry; }
  std::size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }
  // The value under `key`, which must be present (InvariantFailure otherwise).
  Value& at(std::string_view key) {
    const std::size_t found = locate(key);
    QB_INVARIANT(found != text_map_detail::kNoEntry, "TextMap::at: no such key");
    return slots_[found].entry.second;
  }
  const Value& at(std::string_view key) const { return const_cast<TextMap*>(this)->at(key); }
  // The value under `key`, default-made and added when the key is new.
  Value& operator[](std::string_view key) { return emplace(key).first->second; }

  // A key with its hash under this map's seed, as hashed() makes it.
  struct HashedKey {
    std::uint64_t hash;
    std::string_view key;
  };
  // Hashes `key` and starts loading its bucket into the cache, so that work
  // done before the emplace() that takes it overlaps the memory access. The
  // view must stay valid until then.
  HashedKey hashed(std::string_view key) const {
    const std::uint64_t hash = hash_(key);
    if (!buckets_.empty())
      __builtin_prefetch(&buckets_[static_cast<std::size_t>(hash) & (buckets_.size() - 1)]);
    return {hash, key};
  }

  // Adds `key` with a value made from `args` unless the key is present;
  // the bool tells whether it was added. Arguments are not used (and not
  // moved from) when the key is present.
  template <typename... Args>
  std::pair<iterator, bool> emplace(std::string_view key, Args&&... args) {
    return emplace(HashedKey{hash_(key), key}, std::forward<Args>(args)...);
  }
  template <typename... Args>
  std::pair<iterator, bool> emplace(const HashedKey& hashed, Args&&... args) {
    if (const std::size_t at = locate(hashed.hash, hashed.key); at != text_map_detail::kNoEntry)
      return {iterator(slots_.data() + at), false};
    return {iterator(append(hashed.hash, hashed.key, std::forward<Args>(args)...)), true};
  }

  // Sets the value under `key`, adding the key when it is new.
  template <typename V>
  std::pair<iterator, bool> insert_or_assign(std::string_view key, V&& value) {
    const std::uint64_t hash = hash_(key);
    if (const std::size_t at = locate(hash, key); at != text_map_detail::kNoEntry) {
      slots_[at].entry.second = std::forward<V>(value);
      return {iterator(slots_.data() + at), false};
    }
    return {iterator(append(hash, key, std::forward<V>(value))), true};
  }

  // Room for `entries` entries in all: filling up to that many keys moves
  // no value and grows no table.
  void reserve(std::size_t entries) {
    slots_.reserve(entries);
    if (entries > text_map_detail::kLinearLimit) {
      const std::size_t wanted = text_map_detail::bucket_count_for(entries);
      if (wanted > buckets_.size()) rebuild(wanted);
    }
  }

 private:
  std::size_t locate(std::string_view key) const {
    if (slots_.empty()) return text_map_detail::kNoEntry;
    return locate(hash_(key), key);
  }

  std::size_t locate(std::uint64_t hash, std::string_view key) const {
    if (buckets_.empty()) {
      for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].hash == hash && slots_[i].entry.first == key) return i;
      }
      return text_map_detail::kNoEntry;
    }
    const std::size_t mask = buckets_.size() - 1;
    const std::uint32_t tag = text_map_detail::bucket_tag(hash);
    for (std::size_t b = static_cast<std::size_t>(hash) & mask;; b = (b + 1) & mask) {
      const Bucket& bucket = buckets_[b];
      if (bucket.slot == text_map_detail::kFreeBucket) return text_map_detail::kNoEntry;
      if (bucket.tag == tag) {
        const Slot& slot = slots_[bucket.slot];
        if (slot.hash == hash && slot.entry.first == key) return bucket.slot;
      }
    }
  }

  // Adds an entry for a key known to be absent.
  template <typename... Args>
  Slot* append(std::uint64_t hash, std::string_view key, Args&&... args) {
    const std::size_t count = slots_.size() + 1;
    if (count >= text_map_detail::kFreeBucket) throw std::length_error("TextMap: too many keys");
    if (count > text_map_detail::kLinearLimit) {
      const std::size_t wanted = text_map_detail::bucket_count_for(count);
      if (wanted > buckets_.size()) rebuild(std::max(wanted, buckets_.size() * 2));
    }
    // The table is ready before anything changes, so a failed
    // allocation below leaves the map as it was (a stored key is only
    // unused arena space).
    const std::string_view stored = arena_.store(key);
    slots_.emplace_back(hash, stored, std::forward<Args>(args)...);
    const std::size_t at = slots_.size() - 1;
    if (!buckets_.empty()) place(buckets_, hash, at);
    return &slots_[at];
  }

  static void place(BucketTable& buckets, std::uint64_t hash, std::size_t slot) {
    const std::size_t mask = buckets.size() - 1;
    std::size_t b = static_cast<std::size_t>(hash) & mask;
    while (buckets[b].slot != text_map_detail::kFreeBucket) b = (b + 1) & mask;
    buckets[b] = Bucket{text_map_detail::bucket_tag(hash), static_cast<std::uint32_t>(slot)};
  }

  // A table of `count` buckets filled from the stored hashes.
  void rebuild(std::size_t count) {
    BucketTable table(count, Bucket{0, text_map_detail::kFreeBucket});
    for (std::size_t i = 0; i < slots_.size(); ++i) place(table, slots_[i].hash, i);
    buckets_.swap(table);
  }

  SeededHash hash_;
  BucketTable buckets_;
  std::vector<Slot> slots_;
  text_map_detail::KeyArena arena_;
};

// A set of texts with the same layout as TextMap; iteration yields the
// members as views into the set's arena.
class TextSet {
  struct Member {};
  using Map = TextMap<Member>;

 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using reference = const std::string_view&;
    using pointer = const std::string_view*;

    const_iterator() = default;
    explicit const_iterator(Map::const_iterator it) : it_(it) {}
    reference operator*() const { return it_->first; }
    pointer operator->() const { return &it_->first; }
    const_iterator& operator++() {
      ++it_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++it_;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.it_ == b.it_;
    }

   private:
    Map::const_iterator it_;
  };
  using iterator = const_iterator;
  using value_type = std::string_view;

  std::size_t size() const noexcept { return map_.size(); }
  bool empty() const noexcept { return map_.empty(); }
  std::size_t bucket_count() const noexcept { return map_.bucket_count(); }
  const SeededHash& hash_function() const noexcept { return map_.hash_function(); }
  const_iterator begin() const noexcept { return const_iterator(map_.begin()); }
  const_iterator end() const noexcept { return const_iterator(map_.end()); }
  const_iterator find(std::string_view key) const { return const_iterator(map_.find(key)); }
  bool contains(std::string_view key) const { return map_.contains(key); }
  std::size_t count(std::string_view key) const { return map_.count(key); }

  // Adds `key` unless present; the bool tells whether it was added.
  std::pair<const_iterator, bool> insert(std::string_view key) {
    auto [it, inserted] = map_.emplace(key);
    return {const_iterator(Map::const_iterator(it)), inserted};
  }
  void reserve(std::size_t entries) { map_.reserve(entries); }

 private:
  Map map_;
};

}  // namespace quenbrix::platform
