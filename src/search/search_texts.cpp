/*
 * Splits the texts into contiguous chunks of roughly equal byte weight and searches them in
 * parallel. Each worker range appends matches with their global text indices. The combine step
 * appends the right range's lists after the left's, and the joined lists are copied into one
 * vector. Texts never move, so each match keeps its text's index.
 */
#include "search/search_texts.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace quenbrix::search {
namespace {

// The matches of one contiguous range of texts, in text order.
using Chunks = std::vector<std::vector<SearchMatch>>;

}  // namespace

std::vector<std::size_t> chunk_bounds(std::span<const std::string_view> texts,
                                      std::size_t workers) {
  std::vector<std::size_t> bounds{0};
  if (texts.empty()) return bounds;
  std::uint64_t total = 0;
  // Each text weighs its size plus one, so empty texts still count toward the cuts.
  for (const auto& text : texts) total += text.size() + 1;
  const std::uint64_t chunks =
      std::min<std::uint64_t>(texts.size(), std::max<std::size_t>(workers, 1) * 16);
  std::uint64_t acc = 0;
  // Example: four texts of 9 bytes each and one worker give a total of 40, 4 chunks and a first
  // cut at 10. The bounds come out as {0, 1, 3, 4}.
  std::uint64_t next_cut = total / chunks;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    acc += texts[i].size() + 1;
    if (acc >= next_cut && i + 1 < texts.size()) {
      bounds.push_back(i + 1);
      while (next_cut <= acc) next_cut += total / chunks + 1;
    }
  }
  bounds.push_back(texts.size());
  return bounds;
}

std::vector<SearchMatch> search_texts(pool::ThreadPool& workers,
                                      std::span<const std::string_view> texts,
                                      const LiteralQuery& query) {
  const std::vector<std::size_t> bounds = chunk_bounds(texts, workers.thread_count());
  Chunks chunks = pool::parallel_reduce<Chunks>(
      workers, bounds.size() - 1,
      [&](std::size_t begin, std::size_t end) {
        std::vector<SearchMatch> out;
        // The lambda receives a range of chunk indices; bounds maps it to text indices.
        for (std::size_t i = bounds[begin]; i < bounds[end]; ++i)
          search_text_lines(texts[i], i, query, out);
        Chunks one;
        // Empty lists are dropped, so the merge moves only lists that hold matches.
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
  // Sizing the result first means the copies below never reallocate.
  matches.reserve(total);
  for (const auto& chunk : chunks) matches.insert(matches.end(), chunk.begin(), chunk.end());
  return matches;
}

}  // namespace quenbrix::search
