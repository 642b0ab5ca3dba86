/*
 * Checks the helpers that read an entry's texts against fixed inputs and results. Dates are tested
 * in layers: the year alone, the split into pieces, then DayOf, which yields comparable text for
 * any input here, and CalendarDayOf, which yields a day number or nothing. Amount and category
 * helpers follow, and the tests share no state.
 */
#include "mym/entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace pellucor {
namespace {

// The leading number counts and text behind it is dropped; no digits count as 0. Values 0 to 79
// gain 2000, 80 to 99 gain 1900, others stay: "0097" is 97 and becomes 1997, while "123" stays
// 123.
TEST(EntryTest, CompletedYearAsTheDLineWritesIt) {
  const struct {
    const char* year;
    const char* written;
  } cases[] = {
      {"97", "1997"},  {"80", "1980"},   {"79", "2079"},     {"0", "2000"},   {"00", "2000"},
      {"5", "2005"},   {"1997", "1997"}, {"0097", "1997"},   {" 97", "1997"}, {"+97", "1997"},
      {"97x", "1997"}, {"123", "123"},   {"19970", "19970"}, {"-5", "-5"},    {"-05", "-5"},
      {"-0", "2000"},  {"", "2000"},     {"   ", "2000"},    {"x", "2000"},   {"-", "2000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompletedYear(c.year), c.written) << "year '" << c.year << "'";
  }
}

// Empty pieces count, so "//" splits, while "12/03/97/" has an empty fourth piece and is refused.
TEST(EntryTest, OnlyThreePiecesMakeADate) {
  const auto parts = SplitDate("12/03/97");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->month, "12");
  EXPECT_EQ(parts->day, "03");
  EXPECT_EQ(parts->year, "97");
  const auto empty_pieces = SplitDate("//");
  ASSERT_TRUE(empty_pieces);
  EXPECT_EQ(empty_pieces->year, "");
  for (const char* date : {"", "12/03", "12-03-97", "1/2/3/4", "12/03/97/"}) {
    EXPECT_FALSE(SplitDate(date)) << date;
  }
}

TEST(EntryTest, DaysOfOneDateCompareEqualWhateverTheirDigits) {
  EXPECT_EQ(DayOf("12/2/97"), "1997-12-2");
  EXPECT_EQ(DayOf("12/02/1997"), "1997-12-2");
  EXPECT_EQ(DayOf(" 012/ 2/ 97"), "1997-12-2");
  EXPECT_NE(DayOf("12/02/97"), DayOf("12/03/97"));
  EXPECT_NE(DayOf("12/02/97"), DayOf("12/02/98"));
  EXPECT_NE(DayOf("12/02/97"), DayOf("11/02/97"));
  // The year as the D line writes it, a sign included: "-5" is not year 2000.
  EXPECT_EQ(DayOf("1/2/-5"), "-5-1-2");
  EXPECT_EQ(DayOf("1/2/x"), "2000-1-2");
  // A text that does not split into three pieces comes back unchanged.
  EXPECT_EQ(DayOf("12-02-97"), "12-02-97");
}

// Stricter than DayOf: "1/1/97x" and "1/1/x" give no day here, and the day must exist in its
// month, so February 29 passes in 2000 but not in 1900.
TEST(EntryTest, CalendarDayOfADateThatNamesOneDay) {
  const struct {
    const char* date;
    const char* day;  // IsoDate of the day; null: none
  } cases[] = {
      {"12/03/97", "1997-12-03"},   {" 1/ 2 /1970", "1970-01-02"},
      {"2/29/00", "2000-02-29"},    {"2/29/1996", "1996-02-29"},
      {"12/31/9999", "9999-12-31"}, {"1/1/0001", "2001-01-01"},
      {"1/1/100", "0100-01-01"},    {"1/31/80", "1980-01-31"},
      {"3/1/79", "2079-03-01"},     {"2/29/1900", nullptr},
      {"2/29/97", nullptr},         {"4/31/97", nullptr},
      {"13/1/97", nullptr},         {"0/1/97", nullptr},
      {"1/0/97", nullptr},          {"1/1/10000", nullptr},
      {"1/1/-5", nullptr},          {"1/1/x", nullptr},
      {"1/1/97x", nullptr},         {"1/1/", nullptr},
      {"1/1/0000001", nullptr},     {"12-03-97", nullptr},
      {"1/2/3/4", nullptr},         {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::int64_t> day = CalendarDayOf(c.date);
    if (c.day == nullptr) {
      EXPECT_FALSE(day) << "'" << c.date << "' is day " << IsoDate(day.value_or(0));
    } else {
      ASSERT_TRUE(day) << "'" << c.date << "'";
      EXPECT_EQ(IsoDate(*day), c.day) << "'" << c.date << "'";
    }
  }
  // Day 0 is 1970-01-01 and earlier days are negative. The leap day of 2000 makes February 28 to
  // March 1 two days.
  EXPECT_EQ(CalendarDayOf("1/1/1970"), 0);
  EXPECT_EQ(CalendarDayOf("12/31/1969"), -1);
  EXPECT_EQ(*CalendarDayOf("3/1/2000") - *CalendarDayOf("2/28/2000"), 2);
}

TEST(EntryTest, PaymentTextDecidesWhenBothHoldText) {
  MYMAccount entry{};
  std::strcpy(entry.sIn, "20.00");
  EXPECT_FALSE(IsPayment(entry));
  EXPECT_EQ(AmountText(entry), "20.00");
  std::strcpy(entry.sOut, "5.00");
  EXPECT_TRUE(IsPayment(entry));
  EXPECT_EQ(AmountText(entry), "5.00");
}

TEST(EntryTest, TransferTargetAndWrittenText) {
  EXPECT_EQ(TransferTarget("[Wallet]"), "Wallet");
  EXPECT_EQ(TransferTarget("[A]"), "A");
  // "[]" gives the same empty result as a text without both brackets.
  for (const char* category : {"", "[]", "Wallet", "[Wallet", "Wallet]", " [Wallet]"}) {
    EXPECT_EQ(TransferTarget(category), "") << category;
  }
  // Trailing blanks go and leading ones stay, but a text of blanks alone keeps one.
  EXPECT_EQ(WrittenText("Baker  "), "Baker");
  EXPECT_EQ(WrittenText("  a  "), "  a");
  EXPECT_EQ(WrittenText("   "), " ");
  EXPECT_EQ(WrittenText(""), "");
}

}  // namespace
}  // namespace pellucor
