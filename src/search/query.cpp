// Compiling a literal query: folding classes, alternatives, the KMP failure
// table and the fingerprint at the rarest anchor.
#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "search/search.hpp"
#include "unicode/unicode.hpp"

namespace quenbrix::search {

namespace {

constexpr char32_t kCapitalDottedI = 0x130;
constexpr char32_t kSmallDotlessI = 0x131;
constexpr std::array<char32_t, 4> kIClass = {U'I', U'i', kCapitalDottedI, kSmallDotlessI};

bool is_i_letter(char32_t cp) {
  return cp == U'i' || cp == U'I' || cp == kCapitalDottedI || cp == kSmallDotlessI;
}

// The characters a query character matches, itself included.
std::span<const char32_t> class_of(const char32_t& cp) {
  if (is_i_letter(cp)) return kIClass;
  const std::span<const char32_t> cls = unicode::fold_class(cp);
  if (cls.empty()) return {&cp, 1};
  return cls;
}

Alternative make_alternative(char32_t cp) {
  std::string utf8;
  unicode::encode_utf8(utf8, cp);
  Alternative alt{0, 0, static_cast<std::uint32_t>(utf8.size())};
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    alt.bytes |= std::uint32_t{static_cast<unsigned char>(utf8[i])} << (8 * i);
    alt.mask |= std::uint32_t{0xFF} << (8 * i);
  }
  return alt;
}

// Rough frequency of each byte in Markdown prose, used only to pick the query
// position whose fingerprint is expected to give the fewest candidates.
struct ByteFrequencies {
  std::array<double, 256> p{};
  ByteFrequencies() {
    p.fill(0.0005);
    for (int b = 0; b < 0x20; ++b) p[b] = 0.0001;
    const char* letters = "etaoinsrhldcumfpgwybvkxjqz";
    const double lower[] = {0.09,  0.065, 0.058, 0.056, 0.053,  0.052, 0.048, 0.045, 0.035,
                            0.03,  0.028, 0.024, 0.02,  0.018,  0.016, 0.015, 0.013, 0.012,
                            0.012, 0.01,  0.008, 0.005, 0.0015, 0.001, 0.001, 0.0008};
    for (int i = 0; letters[i] != '\0'; ++i) {
      const int c = letters[i];
      p[c] = lower[i];
      p[c - 32] = lower[i] / 15;
    }
    for (int d = '0'; d <= '9'; ++d) p[d] = 0.003;
    p[' '] = 0.15;
    p['\n'] = 0.02;
    for (const char c : std::string_view(".,-`#*()[]/:_\"'=|"))
      p[static_cast<unsigned char>(c)] = 0.005;
  }
};

const ByteFrequencies& byte_frequencies() {
  static const ByteFrequencies table;
  return table;
}

// Calls `emit(bytes, shape)` for every string of `width` bytes a match can
// hold from the start of position `j`; `shape` encodes the lengths of the
// alternatives the string was taken from.
template <class Emit>
void enumerate_prefixes(const std::vector<QueryPosition>& positions,
                        const std::vector<Alternative>& alternatives, std::size_t j, unsigned width,
                        std::uint8_t* buf, unsigned have, unsigned shape, Emit& emit) {
  if (have >= width) {
    emit(buf, shape);
    return;
  }
  const QueryPosition& pos = positions[j];
  for (std::uint32_t a = pos.first; a < pos.first + pos.count; ++a) {
    const Alternative& alt = alternatives[a];
    const unsigned take = std::min(alt.len, width - have);
    for (unsigned i = 0; i < take; ++i)
      buf[have + i] = static_cast<std::uint8_t>(alt.bytes >> (8 * i));
    enumerate_prefixes(positions, alternatives, j + 1, width, buf, have + take, shape * 5 + alt.len,
                       emit);
  }
}

}  // namespace

char32_t fold_for_search(char32_t cp) {
  if (cp < 0x80) return (cp >= U'A' && cp <= U'Z') ? cp + 32 : cp;
  if (cp == kCapitalDottedI || cp == kSmallDotlessI) return U'i';
  return unicode::simple_fold(cp);
}

std::size_t LiteralQuery::size_for(std::size_t positions, std::size_t alternatives) {
  return positions * (sizeof(QueryPosition) + sizeof(char32_t) + sizeof(std::uint32_t)) +
         alternatives * sizeof(Alternative) + sizeof(Fingerprint) + sizeof(PairFilter);
}

std::size_t LiteralQuery::compiled_size() const {
  return size_for(positions_.size(), alternatives_.size());
}

struct QueryBuilder {
  static platform::Expected<LiteralQuery, std::string> build(std::string_view query) {
    // The compiled size is known from the characters' class sizes alone, so
    // the limit is checked before anything is allocated.
    std::size_t chars = 0;
    std::size_t alts = 0;
    bool newline = false;
    for (std::size_t i = 0; i < query.size();) {
      const char32_t cp = unicode::decode_utf8(query, i);
      newline |= cp == U'\n';
      ++chars;
      alts += class_of(cp).size();
    }
    if (LiteralQuery::size_for(chars, alts) > kCompiledSizeLimit) {
      return platform::unexpected("Compiled regex exceeds size limit of " +
                                  std::to_string(kCompiledSizeLimit) + " bytes.");
    }
    LiteralQuery q;
    if (newline) {
      // No character matches "\n", and a match never spans lines.
      q.has_newline_ = true;
      return q;
    }
    q.positions_.reserve(chars);
    q.alternatives_.reserve(alts);
    q.folded_.reserve(chars);
    for (std::size_t i = 0; i < query.size();) {
      const char32_t cp = unicode::decode_utf8(query, i);
      const std::span<const char32_t> cls = class_of(cp);
      q.positions_.push_back({static_cast<std::uint32_t>(q.alternatives_.size()),
                              static_cast<std::uint32_t>(cls.size())});
      for (const char32_t member : cls) q.alternatives_.push_back(make_alternative(member));
      q.folded_.push_back(fold_for_search(cp));
    }
    build_failure(q);
    build_fingerprint(q);
    return q;
  }

  static void build_failure(LiteralQuery& q) {
    const std::vector<char32_t>& f = q.folded_;
    q.failure_.assign(f.size(), 0);
    std::uint32_t k = 0;
    for (std::size_t i = 1; i < f.size(); ++i) {
      while (k > 0 && f[i] != f[k]) k = q.failure_[k - 1];
      if (f[i] == f[k]) ++k;
      q.failure_[i] = k;
    }
  }

  // A position whose alternatives are single ASCII bytes: one byte, or the two
  // cases of a letter. Sets `value` and `fold` for the pair filter.
  static bool single_byte_position(const LiteralQuery& q, std::size_t j, std::uint8_t& value,
                                   std::uint8_t& fold) {
    const QueryPosition& pos = q.positions_[j];
    const Alternative* alts = q.alternatives_.data() + pos.first;
    for (std::uint32_t a = 0; a < pos.count; ++a) {
      if (alts[a].len != 1 || alts[a].bytes >= 0x80) return false;
    }
    if (pos.count == 1) {
      value = static_cast<std::uint8_t>(alts[0].bytes);
      fold = 0;
      return true;
    }
    if (pos.count == 2 && (alts[0].bytes ^ alts[1].bytes) == 0x20) {
      value = static_cast<std::uint8_t>(alts[0].bytes | 0x20);
      fold = 0x20;
      return true;
    }
    return false;
  }

  // Picks the rarest two or three single-byte positions less than 32 apart
  // inside one run of such positions (three when the run has them); false
  // when the query has no such run.
  static bool build_pair(LiteralQuery& q) {
    const std::size_t m = std::min<std::size_t>(q.positions_.size(), 256);
    const ByteFrequencies& freq = byte_frequencies();
    std::vector<std::uint8_t> value(m);
    std::vector<std::uint8_t> fold(m);
    std::vector<bool> single(m);
    std::vector<double> rarity(m);
    for (std::size_t j = 0; j < m; ++j) {
      single[j] = single_byte_position(q, j, value[j], fold[j]);
      if (single[j]) rarity[j] = freq.p[value[j]] + (fold[j] != 0 ? freq.p[value[j] ^ 0x20] : 0);
    }
    bool found = false;
    double best = 0;
    std::size_t chosen[3] = {0, 0, 0};
    unsigned chosen_count = 0;
    auto consider = [&](std::size_t i, std::size_t j, std::size_t k, unsigned count, double score) {
      if (found && (count < chosen_count || (count == chosen_count && score >= best))) return;
      found = true;
      best = score;
      chosen[0] = i;
      chosen[1] = j;
      chosen[2] = k;
      chosen_count = count;
    };
    for (std::size_t i = 0; i < m; ++i) {
      if (!single[i]) continue;
      for (std::size_t j = i + 1; j < m && j - i < 32 && single[j]; ++j) {
        consider(i, j, j, 2, rarity[i] * rarity[j]);
        for (std::size_t k = j + 1; k < m && k - i < 32 && single[k]; ++k) {
          consider(i, j, k, 3, rarity[i] * rarity[j] * rarity[k]);
        }
      }
    }
    if (!found) return false;
    q.anchor_ = chosen[0];
    q.pair_.count = chosen_count;
    for (unsigned b = 0; b < chosen_count; ++b) {
      q.pair_.value[b] = value[chosen[b]];
      q.pair_.fold[b] = fold[chosen[b]];
      q.pair_.distance[b] = static_cast<std::uint32_t>(chosen[b] - chosen[0]);
    }
    return true;
  }

  static void build_fingerprint(LiteralQuery& q) {
    const std::size_t m = q.positions_.size();
    if (m == 0) return;
    if (build_pair(q)) {
      q.use_pair_ = true;
      return;
    }
    // Shortest byte length of a match from each position to the end.
    std::vector<std::size_t> suffix_min(m + 1, 0);
    for (std::size_t j = m; j-- > 0;) {
      std::uint32_t shortest = 4;
      const QueryPosition& pos = q.positions_[j];
      for (std::uint32_t a = pos.first; a < pos.first + pos.count; ++a) {
        shortest = std::min(shortest, q.alternatives_[a].len);
      }
      suffix_min[j] = suffix_min[j + 1] + shortest;
    }
    const unsigned width = static_cast<unsigned>(std::min<std::size_t>(3, suffix_min[0]));

    // Pick the anchor whose fingerprint strings are estimated rarest; only
    // the first positions are considered, which bounds the work for long
    // queries.
    const ByteFrequencies& freq = byte_frequencies();
    std::size_t best = 0;
    double best_score = 2.0;
    const std::size_t last = std::min<std::size_t>(m, 64);
    for (std::size_t a = 0; a < last && suffix_min[a] >= width; ++a) {
      double score = 0;
      std::uint8_t buf[4];
      auto add = [&](const std::uint8_t* bytes, unsigned) {
        double prob = 1;
        for (unsigned k = 0; k < width; ++k) prob *= freq.p[bytes[k]];
        score += prob;
      };
      enumerate_prefixes(q.positions_, q.alternatives_, a, width, buf, 0, 0, add);
      if (score < best_score) {
        best_score = score;
        best = a;
      }
    }
    q.anchor_ = best;

    // One bucket per shape (sequence of alternative lengths): within a shape
    // the strings are a product of per-position byte sets, so the nibble
    // tables stay close to exact.
    q.fingerprint_.width = width;
    std::vector<unsigned> shapes;
    std::uint8_t buf[4];
    auto add = [&](const std::uint8_t* bytes, unsigned shape) {
      auto it = std::find(shapes.begin(), shapes.end(), shape);
      unsigned bucket = static_cast<unsigned>(it - shapes.begin());
      if (it == shapes.end()) shapes.push_back(shape);
      q.fingerprint_.add(bytes, bucket % 8);
    };
    enumerate_prefixes(q.positions_, q.alternatives_, best, width, buf, 0, 0, add);
  }
};

platform::Expected<LiteralQuery, std::string> compile_literal_query(std::string_view query) {
  return QueryBuilder::build(query);
}

}  // namespace quenbrix::search
