// Literal search over many texts on a pool: the chunking, and agreement with
// searching the texts one by one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_texts.hpp"

namespace qs = quenbrix::search;
namespace qp = quenbrix::pool;

namespace {

// The texts to build, given by their byte sizes, and the worker count passed to chunk_bounds.
struct ChunkCase {
  const char* name;
  std::vector<std::size_t> sizes;
  std::size_t workers;
};
// Gives gtest the case name to print in place of a raw dump of the struct.
void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

class ChunkBounds : public ::testing::TestWithParam<ChunkCase> {};

// Bounds run from 0 to the text count, strictly rising (every chunk holds at
// least one text), and there are never more than 16 chunks per worker.
TEST_P(ChunkBounds, CoverEveryTextOnce) {
  // The owned strings must outlive the string_views taken from them.
  std::vector<std::string> owned;
  for (std::size_t size : GetParam().sizes) owned.emplace_back(size, 'x');
  const std::vector<std::string_view> texts(owned.begin(), owned.end());
  const std::vector<std::size_t> bounds = qs::chunk_bounds(texts, GetParam().workers);
  // Even with no texts, bounds holds at least one entry, so front() and back() are valid and both
  // equal 0.
  ASSERT_FALSE(bounds.empty());
  EXPECT_EQ(bounds.front(), 0u);
  EXPECT_EQ(bounds.back(), texts.size());
  for (std::size_t i = 1; i < bounds.size(); ++i) EXPECT_LT(bounds[i - 1], bounds[i]);
  // The chunk cap is checked only for non-empty input. Zero workers count as one, giving at most
  // 16 chunks.
  if (!texts.empty()) {
    EXPECT_LE(bounds.size() - 1, std::max<std::size_t>(GetParam().workers, 1) * 16);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ChunkBounds,
    ::testing::Values(ChunkCase{"NoTexts", {}, 4}, ChunkCase{"OneText", {10}, 4},
                      ChunkCase{"EmptyTexts", std::vector<std::size_t>(100, 0), 2},
                      ChunkCase{"OneHugeAmongSmall", {1, 1, 100000, 1, 1, 1}, 2},
                      ChunkCase{"ManyEqual", std::vector<std::size_t>(1000, 5), 3},
                      ChunkCase{"ZeroWorkersCountAsOne", std::vector<std::size_t>(50, 5), 0}),
    [](const auto& info) { return info.param.name; });

TEST(ChunkBounds, LargeTextsStandAlone) {
  // With a text far larger than the even share, it ends a chunk of its own.
  const std::vector<std::string> owned = {"a", "b", std::string(1000, 'c'), "d", "e"};
  const std::vector<std::string_view> texts(owned.begin(), owned.end());
  const std::vector<std::size_t> bounds = qs::chunk_bounds(texts, 1);
  // The 1000-byte text sits at index 2, so a bound of 3 means a chunk ends right after it.
  EXPECT_NE(std::find(bounds.begin(), bounds.end(), 3u), bounds.end());
}

TEST(SearchTexts, AgreesWithSearchingOneByOne) {
  std::mt19937 random(7);
  std::vector<std::string> owned;
  // Up to five lines per text mix "Needle", "NEEDLE" and "needle", so the case-insensitive query
  // finds matches in some lines and none in others.
  for (int i = 0; i < 700; ++i) {
    std::string text;
    const int lines = static_cast<int>(random() % 6);
    for (int l = 0; l < lines; ++l) {
      text += (random() % 3 == 0) ? "a Needle here" : "hay";
      text += (random() % 4 == 0) ? " NEEDLE and needle\n" : "\n";
    }
    // Every 50th text gets a 20000-byte line ending in "needle" with no newline. This skews sizes
    // so chunking is uneven and the match sits on a last line without a newline.
    if (i % 50 == 0) text += std::string(20000, 'h') + "needle";
    owned.push_back(std::move(text));
  }
  const std::vector<std::string_view> texts(owned.begin(), owned.end());
  const auto query = qs::compile_literal_query("needle");
  ASSERT_TRUE(query) << query.error();

  std::vector<qs::SearchMatch> expected;
  // The serial baseline passes each text's own index, so the expected matches are in text order.
  // search_texts must return the same order whatever the thread count.
  for (std::size_t i = 0; i < texts.size(); ++i)
    qs::search_text_lines(texts[i], i, *query, expected);
  // Guards against a comparison that would pass trivially on two empty vectors.
  ASSERT_FALSE(expected.empty());

  // A fresh pool per count compares the single-worker and four-worker paths against the same
  // baseline.
  for (std::size_t threads : {1, 4}) {
    auto started = qp::ThreadPool::start("qb-search-test", threads);
    ASSERT_TRUE(started) << started.error();
    auto workers = std::move(started).value();
    EXPECT_EQ(qs::search_texts(*workers, texts, *query), expected) << threads;
    // An empty list of texts must return no matches.
    EXPECT_TRUE(qs::search_texts(*workers, {}, *query).empty());
  }
}

}  // namespace
