/*
 * Checks LargePageAllocator through a vector that grows and is then copied, at sizes near the 2
 * MiB threshold. It also checks that allocate_large returns blocks aligned to 2 MiB for sizes of 2
 * MiB and above, released with free_large and the same size.
 */
#include "platform/large_pages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace quenbrix::platform {
namespace {

// Sizes on both sides of the 2 MiB line, where the allocator switches from
// the ordinary heap to huge-page-aligned blocks.
class LargePages : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LargePages, VectorHoldsWhatItWasGivenThroughGrowth) {
  const std::size_t n = GetParam();
  std::vector<std::uint64_t, LargePageAllocator<std::uint64_t>> v;
  for (std::size_t i = 0; i < n; ++i) v.push_back(i * 7);
  for (std::size_t i = 0; i < n; i += 997) ASSERT_EQ(v[i], i * 7);
  std::vector<std::uint64_t, LargePageAllocator<std::uint64_t>> copy(v);
  EXPECT_EQ(copy, v);
}

// Elements are eight bytes: (2 << 20) / 8 = 262144 of them fill exactly 2 MiB, so the middle
// values sit one element below the line and at it, and (5 << 20) / 8 + 3 lies past it.
INSTANTIATE_TEST_SUITE_P(Sizes, LargePages,
                         ::testing::Values(std::size_t{1}, std::size_t{1000},
                                           (std::size_t{2} << 20) / 8 - 1,
                                           (std::size_t{2} << 20) / 8,
                                           (std::size_t{5} << 20) / 8 + 3));

TEST(LargePages, BlocksOfTwoMebibytesAndMoreAreAlignedToThem) {
  for (std::size_t bytes : {std::size_t{2} << 20, (std::size_t{3} << 20) + 1}) {
    void* p = allocate_large(bytes);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % (std::size_t{2} << 20), 0u);
    free_large(p, bytes);
  }
}

}  // namespace
}  // namespace quenbrix::platform
