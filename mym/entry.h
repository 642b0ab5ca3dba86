// What the texts of a record mean: the one reading of a date, an amount's side and a transfer
// that every part of the program shares.
//
// The QIF writer writes by these rules, the check recomputes MYM's figures by them, and the
// readers' findings say where a text is read otherwise than it looks. Keeping them here, next to
// the records, is what lets the check promise that it speaks of what the writer writes. They only
// read the records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mym/mym.h"

namespace pellucor {

// A stored text as it is written out: without its trailing blanks, but never shorter than its
// first character (a text of blanks keeps one blank), as TrimTrailing leaves it.
std::string_view WrittenText(const char* text);

// The three pieces of a date as MYM writes it, "12/03/97": month, day and year, each as stored.
struct DateParts {
  std::string_view month;
  std::string_view day;
  std::string_view year;
};

// The pieces of a date of exactly three pieces separated by "/"; none for any other date, which
// is written as stored.
std::optional<DateParts> SplitDate(std::string_view date);

// The year as it is written: the whole number at the start of the text (leading white space, an
// optional sign, digits); 0 to 79 become 2000 to 2079, 80 to 99 become 1980 to 1999, every other
// number is written as read, however long ("-5", "123", "19970"). No digits there reads as 2000.
std::string CompletedYear(std::string_view year);

// The day a date names, as finance programs read its D line: the completed year, then month and
// day as whole numbers ("12/2/97" and "12/02/1997" are both "1997-12-2"), so that two texts of
// one day compare equal. A date that is not three pieces is its own text.
std::string DayOf(std::string_view date);

// The calendar day a date names, as a count of days from 1970-01-01 (of the Gregorian calendar,
// before 1582 too): its three pieces each digits alone (blanks around them allowed, at most six
// characters from the first digit to the last), a month of 1 to 12, a day that month has, and the
// year completed as CompletedYear completes it, 1 to 9999 ("2/29/00" is 2000-02-29). None for any
// other date: it names no one day.
std::optional<std::int64_t> CalendarDayOf(std::string_view date);

// A calendar day as "YYYY-MM-DD" (CalendarDayOf's count: 0 is "1970-01-01").
std::string IsoDate(std::int64_t day);

// An entry is a payment when its payment text (sOut) holds anything, and then is written
// negative; otherwise its deposit text (sIn) is its amount. sOut decides when both hold text.
inline bool IsPayment(const MYMAccount& entry) {
  return entry.sOut[0] != '\0';
}

// The sign an amount is written with: as its text holds it, or negated.
enum class AmountSign { kAsStored, kNegated };

// The sign of the entry's amounts, its own and its split lines': negated for a payment.
inline AmountSign SignOf(const MYMAccount& entry) {
  return IsPayment(entry) ? AmountSign::kNegated : AmountSign::kAsStored;
}

// The text of the entry's amount: its payment text for a payment, else its deposit text.
inline std::string_view AmountText(const MYMAccount& entry) {
  return IsPayment(entry) ? entry.sOut : entry.sIn;
}

// The kind of account an account list's Type names: the whole text, ASCII letters compared
// without regard to case ("*Checking", "*Savings", "*Charge", "*Cash", "*IRA/Keogh/401K",
// "Noncash"). A Type that names none is a checking account, as every writer takes it.
enum class AccountKind { kChecking, kSavings, kCharge, kCash, kRetirement, kNoncash };
AccountKind AccountKindOf(std::string_view type);

// The account that a category names as a transfer, "[Name]"; empty when it names none.
std::string_view TransferTarget(std::string_view category);

}  // namespace pellucor
