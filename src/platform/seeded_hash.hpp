#pragma once
// Randomly seeded SipHash-1-3 for hash maps keyed by untrusted texts, so that
// crafted paths cannot force collisions and no map order is reproducible.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quenbrix::platform {

// Streaming SipHash with `C` compression and `D` finalisation rounds.
template <int C, int D>
class SipHasher {
 public:
  SipHasher(std::uint64_t k0, std::uint64_t k1)
      : v0_(k0 ^ 0x736f6d6570736575ULL),
        v1_(k1 ^ 0x646f72616e646f6dULL),
        v2_(k0 ^ 0x6c7967656e657261ULL),
        v3_(k1 ^ 0x7465646279746573ULL) {}

  void write(std::string_view bytes) {
    std::size_t i = 0;
    // Fill a partly filled block byte by byte, then whole blocks at once.
    while (i < bytes.size() && (length_ & 7) != 0)
      push_byte(static_cast<unsigned char>(bytes[i++]));
    for (; i + 8 <= bytes.size(); i += 8) {
      std::uint64_t m = 0;
      for (int b = 0; b < 8; ++b)
        m |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
      compress(m);
      length_ += 8;
    }
    while (i < bytes.size()) push_byte(static_cast<unsigned char>(bytes[i++]));
  }

  void write_u64(std::uint64_t value) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    write(std::string_view(bytes, 8));
  }

  // The hash of everything written so far; the hasher may go on.
  std::uint64_t finish() const {
    SipHasher copy = *this;
    copy.compress(copy.tail_ | (static_cast<std::uint64_t>(copy.length_) << 56));
    copy.v2_ ^= 0xff;
    for (int i = 0; i < D; ++i) copy.round();
    return copy.v0_ ^ copy.v1_ ^ copy.v2_ ^ copy.v3_;
  }

 private:
  static std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
  void round() {
    v0_ += v1_;
    v1_ = rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = rotl(v0_, 32);
    v2_ += v3_;
    v3_ = rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = rotl(v2_, 32);
  }
  void push_byte(unsigned char c) {
    tail_ |= static_cast<std::uint64_t>(c) << (8 * (length_ & 7));
    ++length_;
    if ((length_ & 7) == 0) {
      compress(tail_);
      tail_ = 0;
    }
  }
  void compress(std::uint64_t m) {
    v3_ ^= m;
    for (int i = 0; i < C; ++i) round();
    v0_ ^= m;
  }

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;
  std::uint64_t length_ = 0;
};

// Keys for one new hash map: process-wide random keys drawn once, the first
// one varied per call so that two maps never share a seed.
struct HashKeys {
  std::uint64_t k0;
  std::uint64_t k1;
};
HashKeys fresh_hash_keys();

// Hash functor over texts (std::string, std::string_view, C strings) with a
// seed of its own; transparent, so maps keyed by std::string can be probed
// with a view.
class SeededHash {
 public:
  using is_transparent = void;
  SeededHash() : keys_(fresh_hash_keys()) {}
  std::size_t operator()(std::string_view text) const {
    SipHasher<1, 3> h(keys_.k0, keys_.k1);
    h.write(text);
    return static_cast<std::size_t>(h.finish());
  }
  const HashKeys& keys() const { return keys_; }

 private:
  HashKeys keys_;
};

}  // namespace quenbrix::platform
