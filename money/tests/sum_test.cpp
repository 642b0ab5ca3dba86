/*
 * Checks that Sum, a running total of hundredths, stays exact past 64 bits and beyond two
 * decimals. Totals are built from counts or Decimals, then examined through PlainText, which shows
 * the exact value, and Written, which gives a count only when one fits.
 */
#include "money/sum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "money/decimal.h"

namespace pellucor {
namespace {

// The largest count that Written gives back; one hundredth more gives nothing.
constexpr std::int64_t kLargest = 99'999'999'999'999'999;  // 999,999,999,999,999.99

// Sums beyond a 64-bit count of hundredths stay exact, and come back into it.
TEST(SumTest, NeverWraps) {
  // 92 additions still fit in 64 bits; the 93rd reaches 9299999999999999907, past the maximum of
  // 9223372036854775807.
  Sum splits;
  for (int i = 0; i < 93; ++i) {
    splits += kLargest;
  }
  EXPECT_EQ(splits.PlainText(), "92999999999999999.07");
  EXPECT_EQ(splits.ToDecimal(), Decimal::Read("92999999999999999.07"));
  EXPECT_FALSE(splits.Written());
  const Sum difference = Sum::OfHundredths(1000) - splits;
  EXPECT_EQ(difference.PlainText(), "-92999999999999989.07");
  EXPECT_TRUE(difference.negative());

  // Going back below the limit must leave no trace: the result equals a fresh Sum and can be
  // written again.
  Sum back = splits;
  for (int i = 0; i < 93; ++i) {
    back -= kLargest;
  }
  EXPECT_TRUE(back.IsZero());
  EXPECT_EQ(back, Sum());
  EXPECT_EQ(back.Written(), 0);

  Sum deposits;
  for (int i = 0; i < 100; ++i) {
    deposits += Sum::OfHundredths(kLargest);
  }
  EXPECT_EQ(deposits.PlainText(), "99999999999999999.00");

  // Negating the lowest 64-bit count gives a value that 64 bits cannot hold.
  const Sum lowest = Sum::OfHundredths(std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ((-lowest).PlainText(), "92233720368547758.08");
  EXPECT_EQ((lowest + -lowest), Sum());
}

// Written() gives what can be written as an amount: below 10^15 in magnitude, whole hundredths.
TEST(SumTest, WrittenOnlyInTheRangeOfAmounts) {
  struct Case {
    Sum sum;
    std::optional<std::int64_t> written;
  };
  // What counts is the final value, not the size of the operands: 1e20 less 99999999999999999990
  // is 10, hence 1000. The last case leaves 0.005, well in range but not a whole hundredth, so it
  // gives nothing rather than a rounded count.
  const Case cases[] = {
      {Sum::OfHundredths(kLargest), kLargest},
      {Sum::OfHundredths(-kLargest), -kLargest},
      {Sum::OfHundredths(kLargest) + Sum::OfHundredths(1), std::nullopt},
      {Sum::OfHundredths(-kLargest) - Sum::OfHundredths(1), std::nullopt},
      {Sum::Of(Decimal::Read("1e20")) - Sum::Of(Decimal::Read("1e20")), 0},
      {Sum::Of(Decimal::Read("1e20")) - Sum::Of(Decimal::Read("99999999999999999990")), 1000},
      {Sum::Of(Decimal::Read("1e20")) + Sum::Of(Decimal::Read("-99999999999999999999.995")),
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sum.Written(), c.written) << c.sum.PlainText();
  }
}

// PlainText writes at least two decimals and more where the value has them, without rounding. A
// negative zero loses its minus here, unlike in FormatHundredths.
TEST(SumTest, PlainText) {
  EXPECT_EQ(Sum().PlainText(), "0.00");
  EXPECT_EQ(Sum::OfHundredths(-31240).PlainText(), "-312.40");
  EXPECT_EQ(Sum::OfHundredths(5).PlainText(), "0.05");
  EXPECT_EQ(Sum::Of(Decimal::Read("-1e16")).PlainText(), "-10000000000000000.00");
  EXPECT_EQ(Sum::Of(Decimal::Read("1e16")).PlainText(), "10000000000000000.00");
  EXPECT_EQ(Decimal::Read("-0.125").PlainText(), "-0.125");
  EXPECT_EQ(Decimal::Read("1e-3").PlainText(), "0.001");
  EXPECT_EQ(Decimal::Read("-0").PlainText(), "0.00");
}

}  // namespace
}  // namespace pellucor
