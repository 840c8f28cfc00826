// Searching one text: candidates from the byte filters, verification
// around the anchor, a linear-time fallback, and the lazy counting of lines
// and characters for each match.
#include <cstring>

#include "search/search.hpp"
#include "unicode/unicode.hpp"

namespace quenbrix::search {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Verification steps allowed per byte scanned before a text switches to the
// KMP scan; with the constant it bounds the fast path's work linearly.
constexpr std::size_t kBudgetPerByte = 8;
constexpr std::size_t kBudgetBase = 2048;

class TextSearcher {
 public:
  TextSearcher(std::string_view text, const LiteralQuery& q)
      : text_(reinterpret_cast<const std::uint8_t*>(text.data())),
        n_(text.size()),
        q_(q),
        positions_(q.positions().data()),
        alternatives_(q.alternatives().data()),
        m_(q.positions().size()),
        anchor_(q.anchor()) {}

  // Byte offset of the leftmost match that starts at or after `from`, a
  // character boundary, or kNone.
  std::size_t find(std::size_t from) {
    if (!use_kmp_) {
      const std::size_t found = find_fast(from);
      if (!use_kmp_) return found;
    }
    return find_kmp(from);
  }

 private:
  std::uint32_t load_forward(std::size_t at) const {
    std::uint32_t w = 0;
    const std::size_t avail = n_ - at;
    if (avail >= 4) {
      std::memcpy(&w, text_ + at, 4);
    } else {
      for (std::size_t i = 0; i < avail; ++i) w |= std::uint32_t{text_[at + i]} << (8 * i);
    }
    return w;
  }

  // The four bytes ending at `at`, the last one in the top byte; bytes before
  // the text's start read as 0.
  std::uint32_t load_backward(std::size_t at) const {
    std::uint32_t w = 0;
    if (at >= 4) {
      std::memcpy(&w, text_ + at - 4, 4);
    } else {
      for (std::size_t i = 0; i < at; ++i) w |= std::uint32_t{text_[i]} << (8 * (4 - at + i));
    }
    return w;
  }

  // Start of the match whose anchor character starts at `p`, or kNone. The
  // match may not start before `from`.
  std::size_t verify(std::size_t p, std::size_t from) {
    std::size_t at = p;
    for (std::size_t j = anchor_; j < m_; ++j) {
      ++work_;
      const std::size_t avail = n_ - at;
      const std::uint32_t w = load_forward(at);
      const QueryPosition& pos = positions_[j];
      const Alternative* alt = alternatives_ + pos.first;
      const Alternative* alt_end = alt + pos.count;
      for (; alt != alt_end; ++alt) {
        if (alt->len <= avail && (w & alt->mask) == alt->bytes) break;
      }
      if (alt == alt_end) return kNone;
      at += alt->len;
    }
    at = p;
    for (std::size_t j = anchor_; j-- > 0;) {
      ++work_;
      const std::size_t avail = at - from;
      const std::uint32_t w = load_backward(at);
      const QueryPosition& pos = positions_[j];
      const Alternative* alt = alternatives_ + pos.first;
      const Alternative* alt_end = alt + pos.count;
      for (; alt != alt_end; ++alt) {
        if (alt->len <= avail && ((w >> (8 * (4 - alt->len))) & alt->mask) == alt->bytes) break;
      }
      if (alt == alt_end) return kNone;
      at -= alt->len;
    }
    return at;
  }

  std::size_t find_fast(std::size_t from) {
    const std::uint8_t* end = text_ + n_;
    const std::uint8_t* p = text_ + from;
    const Fingerprint& fp = q_.fingerprint();
    const PairFilter* pair = q_.pair();
    while (true) {
      p = pair != nullptr ? find_pair(*pair, p, end) : find_candidate(fp, p, end);
      if (p == end) return kNone;
      const std::size_t start = verify(static_cast<std::size_t>(p - text_), from);
      if (start != kNone) return start;
      if (work_ > kBudgetBase + kBudgetPerByte * static_cast<std::size_t>(p - text_)) {
        use_kmp_ = true;
        return kNone;
      }
      ++p;
    }
  }

  // Knuth-Morris-Pratt over folded characters: every character of the text
  // is decoded and folded once, so the scan is linear whatever the query.
  std::size_t find_kmp(std::size_t from) {
    const std::vector<char32_t>& folded = q_.folded();
    const std::vector<std::uint32_t>& failure = q_.failure();
    const std::string_view text(reinterpret_cast<const char*>(text_), n_);
    std::size_t j = 0;
    std::size_t at = from;
    while (at < n_) {
      const char32_t cp = unicode::decode_utf8(text, at);
      const char32_t f = fold_for_search(cp);
      while (j > 0 && folded[j] != f) j = failure[j - 1];
      if (folded[j] == f && ++j == m_) {
        // All matches have m_ characters: step back over them.
        std::size_t start = at;
        for (std::size_t c = 0; c < m_; ++c) {
          do --start;
          while (unicode::is_utf8_continuation(text_[start]));
        }
        return start;
      }
    }
    return kNone;
  }

  const std::uint8_t* text_;
  std::size_t n_;
  const LiteralQuery& q_;
  const QueryPosition* positions_;
  const Alternative* alternatives_;
  std::size_t m_;
  std::size_t anchor_;
  std::size_t work_ = 0;
  bool use_kmp_ = false;
};

void search_empty_query(const std::uint8_t* text, std::size_t n, std::uint64_t text_index,
                        std::vector<SearchMatch>& out) {
  std::uint64_t line = 1;
  std::uint64_t chars = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t line_chars = 0;
    const std::size_t end = start + find_newline_counting(text + start, n - start, line_chars);
    out.push_back({text_index, line, 1, chars, start, end});
    if (end == n) return;
    chars += line_chars + 1;
    ++line;
    start = end + 1;
  }
}

}  // namespace

void search_text_lines(std::string_view text_view, std::uint64_t text_index,
                       const LiteralQuery& query, std::vector<SearchMatch>& out) {
  if (query.has_newline()) return;
  const auto* text = reinterpret_cast<const std::uint8_t*>(text_view.data());
  const std::size_t n = text_view.size();
  if (query.empty()) {
    search_empty_query(text, n, text_index, out);
    return;
  }

  TextSearcher searcher(text_view, query);
  std::size_t pos = 0;     // where the next search begins: a line start
  std::uint64_t line = 1;  // number of the line that holds pos
  std::uint64_t chars_at_pos = 0;
  while (true) {
    const std::size_t match = searcher.find(pos);
    if (match == kNone) return;
    // Lines and characters are counted only now, from pos to the match, in
    // one pass; the carried counts make every byte counted once.
    const SpanCounts span = count_span(text + pos, match - pos);
    std::size_t line_start = pos;
    std::uint64_t column = 1 + span.chars;
    if (span.newlines > 0) {
      line_start = pos + span.last_newline + 1;
      column = 1 + count_chars(text + line_start, match - line_start);
    }
    const std::uint64_t chars_before_line = chars_at_pos + span.chars - (column - 1);
    std::size_t chars_after = 0;
    const std::size_t line_end =
        match + find_newline_counting(text + match, n - match, chars_after);
    out.push_back({text_index, line + span.newlines, column, chars_before_line + column - 1,
                   line_start, line_end});
    if (line_end == n) return;
    chars_at_pos = chars_before_line + (column - 1) + chars_after + 1;
    line += span.newlines + 1;
    pos = line_end + 1;
  }
}

}  // namespace quenbrix::search
