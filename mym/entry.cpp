/*
 * Interprets the text fields of an entry: trimmed text, dates, transfer categories and account
 * types. SplitDate cuts a date at its slashes for two readers: DayOf, which is lenient and always
 * gives some text, and CalendarDayOf, which gives a day number for real calendar days and nothing
 * otherwise. Both complete short years through CompletedYear. IsoDate turns a day number back into
 * text. The functions that return views point into the caller's text, which must outlive them.
 */
#include "mym/entry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "mym/internal.h"

namespace pellucor {

// Text made of blanks alone keeps its first one, so it stays distinct from empty text, which gives
// an empty view.
std::string_view WrittenText(const char* text) {
  const std::string_view stored(text);
  const std::string_view trimmed = WithoutTrailingBlanks(stored);
  return trimmed.empty() ? stored.substr(0, 1) : trimmed;
}

// Needs exactly two slashes; the pieces are not checked and may be empty. "3/14/97" has them at 1
// and 4 and gives "3", "14" and "97".
std::optional<DateParts> SplitDate(std::string_view date) {
  const std::size_t first = date.find('/');
  const std::size_t second = first == std::string_view::npos ? first : date.find('/', first + 1);
  if (second == std::string_view::npos || date.find('/', second + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  return DateParts{date.substr(0, first), date.substr(first + 1, second - first - 1),
                   date.substr(second + 1)};
}

// Years of one or two digits fall into 1980 to 2079: "79" gives 2079 and "80" gives 1980. No
// digits, or zeros alone, give 2000. Text behind the digits is ignored.
std::string CompletedYear(std::string_view year) {
  std::size_t pos = year.find_first_not_of(" \t\n\v\f\r");
  if (pos == std::string_view::npos) {
    return "2000";
  }
  bool negative = false;
  if (year[pos] == '+' || year[pos] == '-') {
    negative = year[pos] == '-';
    ++pos;
  }
  // The search gives npos when digits run to the end; min turns that into the length. The next
  // line does the same for a piece of zeros alone.
  const std::size_t digits_end = std::min(year.find_first_not_of("0123456789", pos), year.size());
  const std::size_t first_significant = std::min(year.find_first_not_of('0', pos), digits_end);
  const std::string_view digits = year.substr(first_significant, digits_end - first_significant);
  if (digits.empty()) {
    return "2000";
  }
  if (negative) {
    return "-" + std::string(digits);
  }
  // Leading zeros are already gone, so "0097" counts as two digits and gives 1997. Longer years
  // stay text and cannot overflow.
  if (digits.size() <= 2) {
    int number = 0;
    for (const char digit : digits) {
      number = number * 10 + (digit - '0');
    }
    return std::to_string(number < 80 ? 2000 + number : 1900 + number);
  }
  return std::string(digits);
}

// "03/04/97" gives "1997-3-4": month and day lose leading zeros, so different spellings of a day
// agree, but the results do not sort by date as text. Nothing checks that the day exists, and a
// date without two slashes comes back unchanged.
std::string DayOf(std::string_view date) {
  const std::optional<DateParts> parts = SplitDate(date);
  if (!parts) {
    return std::string(date);
  }
  // A month or day is the whole number at its start, after blanks; none (or an absurd one) is 0.
  const auto number = [](std::string_view piece) {
    std::size_t pos = piece.find_first_not_of(" \t");
    std::size_t value = 0;
    for (; pos < piece.size() && piece[pos] >= '0' && piece[pos] <= '9'; ++pos) {
      // Tested before the multiplication, so a long run of digits stops here instead of growing
      // until it wraps.
      if (value > 1'000'000'000) {
        return std::string("0");
      }
      value = value * 10 + static_cast<std::size_t>(piece[pos] - '0');
    }
    return std::to_string(value);
  };
  return CompletedYear(parts->year) + "-" + number(parts->month) + "-" + number(parts->day);
}

namespace {

// Days from 1970-01-01 of a day of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last and keeps the month lengths before
  // it regular.
  y -= m <= 2 ? 1 : 0;
  // Rounds down for negative years too, so the year within its 400-year era stays in 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For 1970-01-01
  // the era is 4 and doe is 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// A piece of a date: digits alone, blanks around them allowed.
std::optional<unsigned> DatePiece(std::string_view piece) {
  const std::size_t first = piece.find_first_not_of(' ');
  const std::size_t last = piece.find_last_not_of(' ');
  // More than six characters between the outer blanks are refused, which also keeps the value far
  // from overflowing.
  if (first == std::string_view::npos || last - first >= 6) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (char c : piece.substr(first, last - first + 1)) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

}  // namespace

std::optional<std::int64_t> CalendarDayOf(std::string_view date) {
  const std::optional<DateParts> parts = SplitDate(date);
  if (!parts) {
    return std::nullopt;
  }
  const std::optional<unsigned> month = DatePiece(parts->month);
  const std::optional<unsigned> day = DatePiece(parts->day);
  const std::optional<unsigned> year = DatePiece(CompletedYear(parts->year));
  // The raw year is tested as well because CompletedYear always finds one: "abc" would become 2000
  // and "97x" 1997. The month must be known to be 1 to 12 before it indexes the table below.
  if (!month || !day || !year || *month < 1 || *month > 12 || *day < 1 || *year < 1 ||
      *year > 9999 || DatePiece(parts->year) == std::nullopt) {
    return std::nullopt;
  }
  constexpr unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  // The table allows February 29 days, and the second test takes the last one away outside leap
  // years: 2/29/2000 passes, 2/29/1900 does not.
  if (*day > kDays[*month - 1] || (*month == 2 && *day == 29 && !leap)) {
    return std::nullopt;
  }
  return DaysFromCivil(*year, *month, *day);
}

// The inverse of DaysFromCivil, by the same March-based years. Day 0 becomes 719468, which gives
// era 4, yoe 369 and doy 306, then mp 10, so January 1; January and February belong to the next
// civil year, hence 1970.
std::string IsoDate(std::int64_t day) {
  day += 719468;
  const std::int64_t era = (day >= 0 ? day : day - 146096) / 146097;
  const auto doe = static_cast<unsigned>(day - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 gives the year within the era.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  return text;
}

// "[Savings]" gives "Savings". An empty result means no transfer, and "[]" counts as none because
// it names no account.
std::string_view TransferTarget(std::string_view category) {
  if (category.size() < 3 || category.front() != '[' || category.back() != ']') {
    return {};
  }
  return category.substr(1, category.size() - 2);
}

// The whole type must match, ignoring the case of ASCII letters; an unknown or empty type counts
// as checking.
AccountKind AccountKindOf(std::string_view type) {
  constexpr std::pair<std::string_view, AccountKind> kKinds[] = {
      {"*Checking", AccountKind::kChecking},
      {"*Savings", AccountKind::kSavings},
      {"*Charge", AccountKind::kCharge},
      {"*Cash", AccountKind::kCash},
      {"*IRA/Keogh/401K", AccountKind::kRetirement},
      {"Noncash", AccountKind::kNoncash},
  };
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (const auto& [key, kind] : kKinds) {
    // Sizes are compared first because std::equal reads as many characters of type as the key has.
    if (key.size() == type.size() &&
        std::equal(key.begin(), key.end(), type.begin(),
                   [&](char a, char b) { return lower(a) == lower(b); })) {
      return kind;
    }
  }
  return AccountKind::kChecking;
}

}  // namespace pellucor
