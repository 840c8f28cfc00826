// search_literal(texts, query): searches every text on the search pool with
// the interpreter lock released and wraps the matches in a SearchMatches.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "module/binding.hpp"
#include "module/bodies.hpp"
#include "module/convert.hpp"
#include "module/extract.hpp"
#include "module/gil.hpp"
#include "module/instance.hpp"
#include "pool/pool.hpp"
#include "module/search_matches.hpp"
#include "search/search.hpp"

namespace quenbrix::module {

namespace {

using search::SearchMatch;

// The matches of one contiguous range of texts, in text order.
using Chunks = std::vector<std::vector<SearchMatch>>;

// Cuts the texts into contiguous chunks of about equal byte size (at least
// one text each), a few per worker, so that a cluster of large texts does not
// end up in one range. Returns the chunk boundaries, from 0 to texts.size().
std::vector<std::size_t> chunk_bounds(const std::vector<BorrowedText>& texts, std::size_t workers) {
  std::vector<std::size_t> bounds{0};
  if (texts.empty()) return bounds;
  std::uint64_t total = 0;
  for (const auto& text : texts) total += text.len + 1;
  const std::uint64_t chunks = std::min<std::uint64_t>(texts.size(), std::max<std::size_t>(workers, 1) * 16);
  std::uint64_t acc = 0;
  std::uint64_t next_cut = total / chunks;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    acc += texts[i].len + 1;
    if (acc >= next_cut && i + 1 < texts.size()) {
      bounds.push_back(i + 1);
      while (next_cut <= acc) next_cut += total / chunks + 1;
    }
  }
  bounds.push_back(texts.size());
  return bounds;
}

// Runs on the search pool: the chunks are split into contiguous ranges by
// repeated halving, each range appends its texts' matches to one list, and
// the lists are joined in text order into a result allocated once.
std::vector<SearchMatch> collect_search_matches(pool::ThreadPool& workers,
                                                const std::vector<BorrowedText>& texts,
                                                const search::LiteralQuery& query) {
  const std::vector<std::size_t> bounds = chunk_bounds(texts, workers.thread_count());
  Chunks chunks = pool::parallel_reduce<Chunks>(
      workers, bounds.size() - 1,
      [&](std::size_t begin, std::size_t end) {
        std::vector<SearchMatch> out;
        for (std::size_t i = bounds[begin]; i < bounds[end]; ++i) {
          search::search_text_lines(texts[i].view(), i, query, out);
        }
        Chunks one;
        if (!out.empty()) one.push_back(std::move(out));
        return one;
      },
      [](Chunks left, Chunks right) {
        for (auto& chunk : right) left.push_back(std::move(chunk));
        return left;
      });
  std::size_t total = 0;
  for (const auto& chunk : chunks) total += chunk.size();
  std::vector<SearchMatch> matches;
  matches.reserve(total);
  for (const auto& chunk : chunks) matches.insert(matches.end(), chunk.begin(), chunk.end());
  return matches;
}

}  // namespace

QB_FAST_BODY(search_literal_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<2>(shapes::search_literal, args, nargs, kwnames));
  QB_TRY(std::vector<BorrowedText> texts, extract_texts(slots[0]));
  // The query's UTF-8 bytes live in the str, which the call's arguments keep
  // alive until the call returns; the workers read them in place.
  QB_TRY(std::string_view query, to_str_view(slots[1], "query"));

  std::string error;
  std::optional<search::LiteralQuery> compiled = search::compile_literal_query(query, error);
  if (!compiled) return BoundaryError::value_error("invalid literal search: " + error);

  pool::PoolBuild built = pool::get_or_build_pool(pool::SEARCH_POOL);
  if (!built) return BoundaryError::runtime_error("cannot create search workers: " + built.error);

  std::vector<SearchMatch> matches = without_gil(
      [&] { return collect_search_matches(*built.instance->pool, texts, *compiled); });
  compiled.reset();

  PyTypeObject* type = require_search_matches_type();
  return new_instance(type, SearchMatchesValue{std::move(texts), std::move(matches)});
}

}  // namespace quenbrix::module
