/*
 * Checks that FormatMoney gives the same text for a Decimal and for a Sum, and that it takes a
 * bare count of hundredths too.
 */
#include "money/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace pellucor {
namespace {

// Rounding comes before grouping: 999.999 becomes 1,000.00. A value that rounds to zero loses its
// minus.
TEST(FormatMoneyTest, TwoDecimalsAndDigitGroups) {
  const std::pair<const char*, const char*> cases[] = {
      {"0", "0.00"},
      {"-0", "0.00"},
      {"-0.001", "0.00"},
      {"5", "5.00"},
      {"999.999", "1,000.00"},
      {"-312.4", "-312.40"},
      {"2110.57", "2,110.57"},
      {"-120000", "-120,000.00"},
      {"123456789", "123,456,789.00"},
      {"1e15", "10^15 or more"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(FormatMoney(Decimal::Read(text)), shown) << text;
    EXPECT_EQ(FormatMoney(Sum::Of(Decimal::Read(text))), shown) << text;
  }
  EXPECT_EQ(FormatMoney(std::int64_t{-31240}), "-312.40");
  EXPECT_EQ(FormatMoney(std::int64_t{0}), "0.00");
  EXPECT_EQ(FormatMoney(INT64_MIN), "-10^15 or more");
}

}  // namespace
}  // namespace pellucor
