/*
 * Exercises Expected and the invariant checks. It covers a value or an error built with
 * unexpected(), the value-less form, and moving a move-only value or an error out. It also checks
 * that InvariantFailure is thrown when the absent alternative is asked for, or when QB_INVARIANT's
 * condition is false.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/check.hpp"
#include "platform/expected.hpp"

using namespace quenbrix::platform;

namespace {

// Returns half of an even number, or the error "odd: N" for an odd one; half(7) fails with "odd:
// 7".
Expected<int, std::string> half(int n) {
  if (n % 2 != 0) return unexpected("odd: " + std::to_string(n));
  return n / 2;
}

Expected<void, std::string> require_even(int n) {
  if (n % 2 != 0) return unexpected("odd: " + std::to_string(n));
  return {};
}

TEST(Expected, HoldsTheValueOrTheError) {
  const auto even = half(8);
  ASSERT_TRUE(even.ok());
  EXPECT_TRUE(static_cast<bool>(even));
  EXPECT_EQ(even.value(), 4);
  EXPECT_EQ(*even, 4);

  const auto odd = half(7);
  ASSERT_FALSE(odd.ok());
  EXPECT_FALSE(static_cast<bool>(odd));
  EXPECT_EQ(odd.error(), "odd: 7");
}

TEST(Expected, SameTypeForValueAndErrorStaysApart) {
  const Expected<std::string, std::string> value = std::string("v");
  // Wrapping in unexpected() is what marks the error, so a string-to-string Expected still tells
  // the two apart.
  const Expected<std::string, std::string> error = unexpected(std::string("e"));
  EXPECT_TRUE(value.ok());
  EXPECT_EQ(value.value(), "v");
  EXPECT_FALSE(error.ok());
  EXPECT_EQ(error.error(), "e");
}

TEST(Expected, MovesOutMoveOnlyValues) {
  Expected<std::unique_ptr<int>, std::string> held = std::make_unique<int>(3);
  // Calling value() on the rvalue moves the unique_ptr out, which a copying accessor could not do.
  std::unique_ptr<int> taken = std::move(held).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 3);
}

TEST(Expected, ValueLessFormHoldsNothingOrTheError) {
  const auto even = require_even(8);
  EXPECT_TRUE(even.ok());
  EXPECT_TRUE(static_cast<bool>(even));

  auto odd = require_even(7);
  ASSERT_FALSE(odd.ok());
  EXPECT_FALSE(static_cast<bool>(odd));
  EXPECT_EQ(odd.error(), "odd: 7");
  EXPECT_EQ(std::move(odd).error(), "odd: 7");
}

TEST(Expected, AskingForTheOtherAlternativeIsAnInvariantFailure) {
  EXPECT_THROW((void)half(7).value(), InvariantFailure);
  EXPECT_THROW((void)half(8).error(), InvariantFailure);
  EXPECT_THROW((void)require_even(8).error(), InvariantFailure);
}

// QB_INVARIANT stays silent on a true condition; on a false one it throws with its message text as
// what().
TEST(Invariant, ThrowsOnlyWhenBrokenWithItsMessage) {
  EXPECT_NO_THROW(QB_INVARIANT(1 + 1 == 2, "arithmetic"));
  try {
    QB_INVARIANT(1 + 1 == 3, "arithmetic holds");
    FAIL() << "no invariant failure";
  } catch (const InvariantFailure& failure) {
    EXPECT_STREQ(failure.what(), "arithmetic holds");
  }
  // Callers that catch logic errors keep catching invariant failures.
  EXPECT_THROW(fail_invariant(std::string("broken")), std::logic_error);
}

}  // namespace
