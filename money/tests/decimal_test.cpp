#include "money/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace pellucor {
namespace {

struct FormatCase {
  const char* text;
  const char* formatted;  // "%1.2f"
};

TEST(DecimalTest, ReadsTheLeadingNumberAndRoundsToHundredths) {
  const FormatCase cases[] = {
      {"12.5", "12.50"},
      {"100", "100.00"},
      {"  -12.5", "-12.50"},
      {"\t\n\v\f\r 3", "3.00"},
      {"+7", "7.00"},
      {".5", "0.50"},
      {"5.", "5.00"},
      {"00012.50", "12.50"},
      {"12abc", "12.00"},
      // Exactly halfway goes away from zero; binary floating point would miss these.
      {"0.125", "0.13"},
      {"1.005", "1.01"},
      {"2.675", "2.68"},
      {"0.005", "0.01"},
      {"-0.005", "-0.01"},
      {"-0.125", "-0.13"},
      {"0.0049999", "0.00"},
      {"131072.01", "131072.01"},
      {"99999.99", "99999.99"},
      {"999999999999999.994", "999999999999999.99"},
      {"999999999999999.995", "1000000000000000.00"},
      // Negative values keep their minus, negative zero included.
      {"-0", "-0.00"},
      {"-0.001", "-0.00"},
      {"-0.00", "-0.00"},
      // No number: zero.
      {"", "0.00"},
      {"none", "0.00"},
      {".", "0.00"},
      {"-", "0.00"},
      {"inf", "0.00"},
      {"-nan", "0.00"},
      {"0x10", "0.00"},
      // Exponents; an "e" without digits is not part of the number.
      {"1.5e3", "1500.00"},
      {"1E2", "100.00"},
      {"1e-2", "0.01"},
      {"25e-4", "0.00"},
      {"5e-3", "0.01"},
      {"1e", "1.00"},
      {"1e+", "1.00"},
      {"1e-x", "1.00"},
      {"1e-999999999999999999999", "0.00"},
      {"0e999999999999999999999", "0.00"},
      // Digit groups: a comma between a whole-number digit and exactly three digits.
      {"1,234.56", "1234.56"},
      {"1,234,567", "1234567.00"},
      {"1,000", "1000.00"},
      {"2,110.57", "2110.57"},
      {"1234,567", "1234567.00"},
      {"1,234e2", "123400.00"},
      {"-1,900.00", "-1900.00"},
      {"1,23", "1.00"},
      {"1,2345", "1.00"},
      {"12,345,67", "12345.00"},
      {",123", "0.00"},
      {"1,,234", "1.00"},
      {"1.234,567", "1.23"},
      {"1, 234", "1.00"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(Decimal::Read(c.text).FormatHundredths(), c.formatted) << "text: '" << c.text << "'";
  }
}

TEST(DecimalTest, PadsToTheMinimumWidthWithLeadingBlanks) {
  EXPECT_EQ(Decimal::Read("50").FormatHundredths(6), " 50.00");
  EXPECT_EQ(Decimal::Read("0.5").FormatHundredths(6), "  0.50");
  EXPECT_EQ(Decimal::Read("-0.5").FormatHundredths(6), " -0.50");
  EXPECT_EQ(Decimal::Read("500").FormatHundredths(6), "500.00");
  EXPECT_EQ(Decimal::Read("2500").FormatHundredths(6), "2500.00");
  EXPECT_EQ(Decimal::Read("0.001").FormatHundredths(6), "  0.00");
}

TEST(DecimalTest, ZeroSignAndMagnitude) {
  EXPECT_TRUE(Decimal::Read("").IsZero());
  EXPECT_TRUE(Decimal::Read("-0").IsZero());
  EXPECT_TRUE(Decimal::Read("-0").negative());
  EXPECT_FALSE(Decimal::Read("0.001").IsZero());
  EXPECT_FALSE(Decimal::Read("1e-999999").IsZero());

  EXPECT_EQ(Decimal::Read("0").Negated().FormatHundredths(), "-0.00");
  EXPECT_EQ(Decimal::Read("-0").Negated().FormatHundredths(), "0.00");
  EXPECT_EQ(Decimal::Read("-5").Negated().FormatHundredths(), "5.00");
  EXPECT_EQ(Decimal::Read("-2500").Abs().FormatHundredths(), "2500.00");
}

TEST(DecimalTest, ValuesOfTenToTheFifteenthOrMoreAreOutOfRange) {
  for (const char* text : {"999999999999999.999", "1e14", "-999999999999999", "0", "1e-30"}) {
    EXPECT_TRUE(Decimal::Read(text).InRange()) << text;
  }
  for (const char* text :
       {"1e15", "1000000000000000", "-1000000000000000", "1,000,000,000,000,000", "1e999999999"}) {
    EXPECT_FALSE(Decimal::Read(text).InRange()) << text;
  }
}

}  // namespace
}  // namespace pellucor
