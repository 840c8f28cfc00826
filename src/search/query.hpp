// The compiled form of a literal query.
//
// Every character of the query becomes a position that accepts a small set of
// alternatives: the UTF-8 forms of every character in its folding class (the
// class of Unicode simple case folding, or the class {i, I, U+0130, U+0131}).
// The alternatives of one position can have different byte lengths (k, K and
// the Kelvin sign U+212A; s, S and U+017F), but no alternative is a prefix or
// a suffix of another (UTF-8 is prefix-free and self-synchronising), so a
// match is checked byte by byte, forwards or backwards, without backtracking.
//
// Candidates are found at an anchor position of the query. When the query has
// a run of characters whose alternatives are all single ASCII bytes, two of
// them (the rarest pair, by a byte frequency estimate) are compared 32 bytes
// at a time; otherwise a fingerprint of up to three bytes, taken at the
// position whose fingerprint is estimated rarest, is checked with nibble
// lookup tables (see scan.hpp). Each candidate is verified forwards from the anchor and backwards
// to the query's start. When verification work grows beyond a linear budget,
// the search of that text switches to a Knuth-Morris-Pratt scan over folded
// characters, so any query runs in linear time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "search/scan.hpp"

namespace quenbrix::search {

// One UTF-8 form a query position accepts: `len` bytes packed little-endian
// into `bytes` (first byte lowest), `mask` covering exactly those bytes.
struct Alternative {
  std::uint32_t bytes;
  std::uint32_t mask;
  std::uint32_t len;
};

// One character of the query: its alternatives are
// alternatives()[first .. first + count).
struct QueryPosition {
  std::uint32_t first;
  std::uint32_t count;
};

class LiteralQuery {
 public:
  bool empty() const { return positions_.empty() && !has_newline_; }
  bool has_newline() const { return has_newline_; }
  std::size_t length() const { return positions_.size(); }  // in characters

  // Bytes of the compiled form: the position, alternative, folded-character
  // and failure tables plus the fingerprint and pair filters, about 40 bytes
  // per character of an ASCII query. This is the measure the size limit
  // (kCompiledSizeLimit) applies to; compile_literal_query computes it from
  // the query's characters and their class sizes before allocating anything.
  std::size_t compiled_size() const;

  const std::vector<QueryPosition>& positions() const { return positions_; }
  const std::vector<Alternative>& alternatives() const { return alternatives_; }
  const std::vector<char32_t>& folded() const { return folded_; }
  const std::vector<std::uint32_t>& failure() const { return failure_; }
  const Fingerprint& fingerprint() const { return fingerprint_; }
  // The pair filter, when the query has one; otherwise the fingerprint is used.
  const PairFilter* pair() const { return use_pair_ ? &pair_ : nullptr; }
  std::size_t anchor() const { return anchor_; }  // query position where candidates start

  // Compiled size of a query of `positions` characters with `alternatives`
  // alternatives in all.
  static std::size_t size_for(std::size_t positions, std::size_t alternatives);

 private:
  friend struct QueryBuilder;

  bool has_newline_ = false;
  std::vector<QueryPosition> positions_;
  std::vector<Alternative> alternatives_;
  std::vector<char32_t> folded_;        // folded character per position
  std::vector<std::uint32_t> failure_;  // KMP failure function over folded_
  Fingerprint fingerprint_;
  PairFilter pair_;
  bool use_pair_ = false;
  std::size_t anchor_ = 0;
};

// The character a text or query character is compared by: two characters
// match exactly when their folded forms are equal.
char32_t fold_for_search(char32_t cp);

}  // namespace quenbrix::search
