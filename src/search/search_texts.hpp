#pragma once
// Literal search over many texts on a worker pool.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "pool/pool.hpp"
#include "search/search.hpp"

namespace quenbrix::search {

// Cuts `texts` into contiguous chunks of about equal byte size (at least one
// text each), up to 16 per worker, so that a cluster of large texts does not
// end up in one range. Returns the chunk boundaries, from 0 to texts.size().
std::vector<std::size_t> chunk_bounds(std::span<const std::string_view> texts, std::size_t workers);

// The matches of every text (valid UTF-8), ordered by text and, within a
// text, by position, as search_text_lines gives them with the text's index.
// The chunks are split over `workers` into contiguous ranges by repeated
// halving; each range collects its matches into one list, and the lists
// are joined in text order into a result allocated once.
std::vector<SearchMatch> search_texts(pool::ThreadPool& workers,
                                      std::span<const std::string_view> texts,
                                      const LiteralQuery& query);

}  // namespace quenbrix::search
