/*
 * Pins down how Decimal reads a number from the front of a text, rounds it, writes it, adds and
 * compares. The first tests compare Read with literal lengths and strings; later ones use Read to
 * build their expected values, so a fault in Read can show up in them too. Rounding happens when
 * hundredths are asked for, while sums and comparisons work on the exact value. ReadHundredths and
 * AppendHundredths are shortcuts, held to the results of the longer routes they stand for.
 */
#include "money/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pellucor {
namespace {

// Shared by the reading test and the rounding test. The formatted text is compared character by
// character, so a lost minus or a missing trailing zero fails.
struct FormatCase {
  const char* text;
  const char* formatted;  // "%1.2f"
};

// Where the number stops: what follows is not part of it.
TEST(DecimalTest, ReadTellsHowManyCharactersTheNumberTakes) {
  // The count includes blanks before the number, so "  12" takes 4, but it is 0 when no digit
  // follows, as in "-" or ".". An incomplete tail is given back: "1,23" stops at 1 because the
  // comma lacks three digits, and "1e+" stops at 1 because the exponent has none.
  struct Case {
    const char* text;
    std::size_t used;
  };
  const Case cases[] = {
      {"", 0},         {"12.00", 5},   {"  12", 4},     {"12.00 CR", 5}, {"12-", 2},
      {"$12", 0},      {"(12.00)", 0}, {"1 234.56", 1}, {"1.234,56", 5}, {"12abc", 2},
      {"1,234.56", 8}, {"1,23", 1},    {"1e3", 3},      {"1e", 1},       {"1e+", 1},
      {"1.5E-2x", 6},  {"-", 0},       {".", 0},        {"-.5", 3},      {"5.", 2},
  };
  for (const Case& c : cases) {
    // Starts at a length that no case expects, so a Read that left it unset would fail even where
    // 0 is the right answer.
    std::size_t used = 99;
    Decimal::Read(c.text, &used);
    EXPECT_EQ(used, c.used) << "text: '" << c.text << "'";
  }
}

// Rounding works on the decimal digits as written, after the exponent is applied: "5e-3" is 0.005,
// exactly halfway, and gives 0.01, while "25e-4" is 0.0025 and gives 0.00. Text without a number
// reads as plain zero, even behind a minus ("-nan"), whereas "-0" is a number and keeps its sign.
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

// The width is a minimum and never cuts: "2500.00" has seven characters and stays whole at width
// 6. The minus counts towards the width, so "-0.50" gets one blank where "0.50" gets two.
TEST(DecimalTest, PadsToTheMinimumWidthWithLeadingBlanks) {
  EXPECT_EQ(Decimal::Read("50").FormatHundredths(6), " 50.00");
  EXPECT_EQ(Decimal::Read("0.5").FormatHundredths(6), "  0.50");
  EXPECT_EQ(Decimal::Read("-0.5").FormatHundredths(6), " -0.50");
  EXPECT_EQ(Decimal::Read("500").FormatHundredths(6), "500.00");
  EXPECT_EQ(Decimal::Read("2500").FormatHundredths(6), "2500.00");
  EXPECT_EQ(Decimal::Read("0.001").FormatHundredths(6), "  0.00");
}

// Beyond 10^15 every digit is still written, rounded to the hundredth as below it.
TEST(DecimalTest, WritesValuesOf10To15AndMoreWithAllTheirDigits) {
  EXPECT_EQ(Decimal::Read("1e15").FormatHundredths(), "1000000000000000.00");
  EXPECT_EQ(Decimal::Read("-1234567890123456.785").FormatHundredths(), "-1234567890123456.79");
  EXPECT_EQ(Decimal::Read("9999999999999999.995").FormatHundredths(), "10000000000000000.00");
  // The text itself has 24 characters, so width 27 puts three blanks in front; padding works the
  // same for long values.
  EXPECT_EQ(Decimal::Read("1.5e20").FormatHundredths(27), "   150000000000000000000.00");
  // The two ends of the 64-bit range. The lowest count has no positive counterpart in 64 bits, so
  // writing it by simply negating it would overflow.
  EXPECT_EQ(Decimal::FromHundredths(INT64_MAX).FormatHundredths(), "92233720368547758.07");
  EXPECT_EQ(Decimal::FromHundredths(INT64_MIN).FormatHundredths(), "-92233720368547758.08");
}

// IsZero asks about the exact value, not the written one: 0.001 is written as 0.00 and still is
// not zero. The sign is kept apart from the magnitude, so a zero can be negative.
TEST(DecimalTest, ZeroSignAndMagnitude) {
  EXPECT_TRUE(Decimal::Read("").IsZero());
  EXPECT_TRUE(Decimal::Read("-0").IsZero());
  EXPECT_TRUE(Decimal::Read("-0").negative());
  EXPECT_FALSE(Decimal::Read("0.001").IsZero());
  // A tiny exponent must not collapse to zero while reading.
  EXPECT_FALSE(Decimal::Read("1e-999999").IsZero());

  // Negated flips the sign of a zero as well, in both directions.
  EXPECT_EQ(Decimal::Read("0").Negated().FormatHundredths(), "-0.00");
  EXPECT_EQ(Decimal::Read("-0").Negated().FormatHundredths(), "0.00");
  EXPECT_EQ(Decimal::Read("-5").Negated().FormatHundredths(), "5.00");
  EXPECT_EQ(Decimal::Read("-2500").Abs().FormatHundredths(), "2500.00");
}

// The limit applies to the exact value before rounding. 999999999999999.999 is in range although
// it would be written as 1000000000000000.00. A huge exponent such as 1e999999999 still reads as a
// value, which then reports itself out of range.
TEST(DecimalTest, ValuesOfTenToTheFifteenthOrMoreAreOutOfRange) {
  for (const char* text : {"999999999999999.999", "1e14", "-999999999999999", "0", "1e-30"}) {
    EXPECT_TRUE(Decimal::Read(text).InRange()) << text;
  }
  for (const char* text :
       {"1e15", "1000000000000000", "-1000000000000000", "1,000,000,000,000,000", "1e999999999"}) {
    EXPECT_FALSE(Decimal::Read(text).InRange()) << text;
  }
}

// Three routes must meet: RoundedToHundredths, reading back the formatted text, and going through
// the integer count of WrittenHundredths.
TEST(DecimalTest, RoundsToTheHundredthsThatAreWritten) {
  const FormatCase cases[] = {
      {"0.125", "0.13"},
      {"-0.125", "-0.13"},
      {"2,110.57", "2110.57"},
      {"1e-30", "0.00"},
      {"1.5e3", "1500.00"},
      {"-0", "-0.00"},
      {"999999999999999.995", "1000000000000000.00"},
  };
  for (const FormatCase& c : cases) {
    const Decimal read = Decimal::Read(c.text);
    const Decimal rounded = read.RoundedToHundredths();
    EXPECT_EQ(rounded.FormatHundredths(), c.formatted) << c.text;
    EXPECT_EQ(rounded, Decimal::Read(c.formatted)) << c.text;
    // For "-0" the count is a plain 0 and loses the minus; the check still holds because equality
    // ignores the sign of a zero.
    EXPECT_EQ(Decimal::FromHundredths(read.WrittenHundredths()), rounded) << c.text;
  }
  EXPECT_EQ(Decimal::Read("-2,110.57").WrittenHundredths(), -211057);
  EXPECT_EQ(Decimal::Read("999999999999999.994").WrittenHundredths(), 99999999999999999);
  EXPECT_EQ(Decimal::FromHundredths(INT64_MIN), Decimal::Read("-92233720368547758.08"));
  // Equality with zero could not show this, so the sign is asked for directly.
  EXPECT_EQ(Decimal::FromHundredths(0).negative(), false);
}

// AppendHundredths writes a count as FormatHundredths writes its value, blanks in front included,
// and adds to what the text holds.
TEST(DecimalTest, AppendHundredthsWritesAsFormatHundredths) {
  for (const std::int64_t hundredths :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{-99}, std::int64_t{100},
        std::int64_t{211057}, std::int64_t{-31240}, std::int64_t{99999999999999999}, INT64_MAX,
        INT64_MIN}) {
    // Widths of 1 and below are shorter than the shortest text, "0.00", and must add nothing; 30
    // is longer than the longest, so every count gets blanks.
    for (const int min_width : {-1, 0, 1, 6, 30}) {
      // The letter in front shows that the text is appended to, not replaced, and that padding is
      // measured from the number rather than from the start of the string.
      std::string text = "U";
      Decimal::AppendHundredths(hundredths, min_width, &text);
      EXPECT_EQ(text, "U" + Decimal::FromHundredths(hundredths).FormatHundredths(min_width))
          << hundredths << " in " << min_width;
    }
  }
}

// ReadHundredths is Read followed by WrittenHundredths, only quicker: the two must agree on every
// text, in value, in range and in where the number stops.
void ExpectReadHundredthsAgrees(std::string_view text) {
  std::size_t used_by_read = 99;
  const Decimal read = Decimal::Read(text, &used_by_read);
  std::size_t used = 77;
  const std::optional<std::int64_t> hundredths = Decimal::ReadHundredths(text, &used);
  EXPECT_EQ(used, used_by_read) << "text: '" << text << "'";
  // An empty result has to mean exactly "out of range". On a mismatch the assertion leaves this
  // helper at once, so the steps below can rely on both sides agreeing.
  ASSERT_EQ(hundredths.has_value(), read.InRange()) << "text: '" << text << "'";
  if (hundredths) {
    EXPECT_EQ(*hundredths, read.WrittenHundredths()) << "text: '" << text << "'";
  }
  // The same from a NUL-terminated copy, which is read without measuring it first.
  const std::string terminated(text);
  std::size_t used_terminated = 55;
  // Compares the whole optional, so an out-of-range text must come back empty by this route too.
  EXPECT_EQ(Decimal::ReadHundredths(terminated.c_str(), &used_terminated), hundredths)
      << "text: '" << text << "'";
  EXPECT_EQ(used_terminated, used_by_read) << "text: '" << text << "'";
}

// The picked texts cover what the short generated ones cannot reach: the edge of the range with
// and without commas, rounding across it (999999999999999.995), and leading zeros that make a
// small value long.
TEST(DecimalTest, ReadHundredthsGivesWhatReadWrites) {
  for (const char* text : {
           "",
           "12.00",
           "  -1,234.56 CR",
           "0.125",
           "-0.125",
           "0.124999",
           "-0.005",
           "-0",
           "1.5e3",
           "1e",
           "1e+",
           "1E-2",
           "2e400",
           "999999999999999.994",
           "999999999999999.995",
           "-999999999999999.999",
           "1000000000000000",
           "000000000000000000001.25",
           "1,000,000,000,000,000",
           "999,999,999,999,999.99",
           "-999,999,999,999,999.99",
           "1,000,000,000,000,000.00",
           "1,234.56 ",
           "1,234.5",
           "1,234.567",
           "1,234.56e2",
           "1234.56",
           "01,234.56",
           "1,23",
           "1,2345",
           "0,123",
           ",123",
           "1,234,56",
           "$12",
           "(12.00)",
           ".5",
           "-.5",
           "5.",
           ".",
           "+.",
           "\t\n 7",
           "12abc",
       }) {
    ExpectReadHundredthsAgrees(text);
  }
  // Every text of up to six characters from the characters that matter to a number (a digit
  // group takes five).
  const std::string_view alphabet = "015.,-+e ";
  std::string text;
  for (std::size_t length = 1; length <= 6; ++length) {
    std::size_t combinations = 1;
    for (std::size_t i = 0; i < length; ++i) {
      combinations *= alphabet.size();
    }
    text.assign(length, ' ');
    for (std::size_t n = 0; n < combinations; ++n) {
      // Reads n as a number in base 9, lowest digit first, so each n gives a different text. With
      // length 2, n = 3 gives '.' and then '0', the text ".0".
      for (std::size_t i = 0, rest = n; i < length; ++i, rest /= alphabet.size()) {
        text[i] = alphabet[rest % alphabet.size()];
      }
      ExpectReadHundredthsAgrees(text);
    }
  }
}

struct SumCase {
  const char* a;
  const char* b;
  const char* sum;  // exact, as Read reads it
};

// Each case is also turned round: b + a must equal the sum, and taking either operand away must
// give back the other. That holds for 1e10 and 1e-10 only if no digit is rounded off on the way.
TEST(DecimalTest, AddsAndSubtractsExactly) {
  const SumCase cases[] = {
      {"0.1", "0.2", "0.3"},  // not 0.30000000000000004
      {"2,000.00", "-45.20", "1954.8"},
      {"1954.80", "1600", "3554.8"},
      {"-23.95", "-288.45", "-312.4"},
      {"99999999999999.99", "0.01", "100000000000000"},
      {"100000000000000", "-0.01", "99999999999999.99"},
      {"5", "-5", "0"},
      {"-5", "5", "0"},
      {"5", "-7.5", "-2.5"},
      {"-5", "7.5", "2.5"},
      {"1e10", "1e-10", "10000000000.0000000001"},
      {"0.125", "0.875", "1"},
      {"-0", "-0", "0"},
      {"-0", "3", "3"},
      {"0", "-3", "-3"},
      {"999", "1", "1000"},
      {"1000", "-1", "999"},
  };
  for (const SumCase& c : cases) {
    const Decimal a = Decimal::Read(c.a);
    const Decimal b = Decimal::Read(c.b);
    const Decimal sum = a + b;
    EXPECT_EQ(sum, Decimal::Read(c.sum)) << c.a << " + " << c.b;
    EXPECT_EQ(b + a, sum) << c.b << " + " << c.a;
    EXPECT_EQ(sum - b, a) << c.sum << " - " << c.b;
    EXPECT_EQ(sum - a, b) << c.sum << " - " << c.a;
    // Equality treats both zeros alike, so the sign needs its own check. Even -0 + -0 gives a
    // positive zero here, unlike in IEEE floating point.
    if (sum.IsZero()) {
      EXPECT_FALSE(sum.negative()) << c.a << " + " << c.b << " is a positive zero";
    }
  }
  Decimal total;
  // A thousand steps of 0.01 must land on exactly 10; binary floating point would drift. Taking
  // 10.01 away then crosses zero to -0.01.
  for (int i = 0; i < 1000; ++i) {
    total += Decimal::Read("0.01");
  }
  EXPECT_EQ(total, Decimal::Read("10"));
  total -= Decimal::Read("10.01");
  EXPECT_EQ(total.FormatHundredths(), "-0.01");
}

// An exact sum needs every place between its highest and lowest digit: 1e5000 + 1 would take 5001
// digits. The limit holds in both directions, for large and for tiny exponents.
TEST(DecimalTest, SumsSpanningTooManyPlacesThrowInsteadOfGrowingWithoutBound) {
  EXPECT_THROW(Decimal::Read("1e5000") + Decimal::Read("1"), std::length_error);
  EXPECT_THROW(Decimal::Read("1") - Decimal::Read("1e-5000"), std::length_error);
  // A zero has no digit to line up, so the distance does not matter.
  EXPECT_NO_THROW(Decimal::Read("1e5000") + Decimal::Read("0"));
}

TEST(DecimalTest, ComparesByValue) {
  // In ascending order; equal neighbours share a group.
  const std::vector<std::vector<const char*>> ascending = {
      {"-1e20"},  {"-1000", "-1,000.00", "-1e3"},
      {"-2.5"},   {"-0.125"},
      {"-1e-30"}, {"0", "-0", "", "0.000", "-0e5"},
      {"1e-30"},  {"0.12"},
      {"0.125"},  {"0.13"},
      {"1"},      {"1.000001"},
      {"12"},     {"100", "1e2", "100.0"},
      {"123"},    {"1e20"},
  };
  // Compares every text with every other, itself included, in both orders. The group index stands
  // in for the value: equal indexes must compare equal, whatever the spelling, and otherwise the
  // lower index must be the smaller value.
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      for (const char* a : ascending[i]) {
        for (const char* b : ascending[j]) {
          const Decimal x = Decimal::Read(a);
          const Decimal y = Decimal::Read(b);
          EXPECT_EQ(x == y, i == j) << a << " == " << b;
          EXPECT_EQ(x < y, i < j) << a << " < " << b;
          EXPECT_EQ(x > y, i > j) << a << " > " << b;
        }
      }
    }
  }
}

}  // namespace
}  // namespace pellucor
