#include "mym/entry.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "mym/internal.h"

namespace pellucor {

std::string_view WrittenText(const char* text) {
  const std::string_view stored(text);
  const std::string_view trimmed = WithoutTrailingBlanks(stored);
  return trimmed.empty() ? stored.substr(0, 1) : trimmed;
}

std::optional<DateParts> SplitDate(std::string_view date) {
  const std::size_t first = date.find('/');
  const std::size_t second = first == std::string_view::npos ? first : date.find('/', first + 1);
  if (second == std::string_view::npos || date.find('/', second + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  return DateParts{date.substr(0, first), date.substr(first + 1, second - first - 1),
                   date.substr(second + 1)};
}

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
  const std::size_t digits_end = std::min(year.find_first_not_of("0123456789", pos), year.size());
  const std::size_t first_significant = std::min(year.find_first_not_of('0', pos), digits_end);
  const std::string_view digits = year.substr(first_significant, digits_end - first_significant);
  if (digits.empty()) {
    return "2000";
  }
  if (negative) {
    return "-" + std::string(digits);
  }
  if (digits.size() <= 2) {
    int number = 0;
    for (const char digit : digits) {
      number = number * 10 + (digit - '0');
    }
    return std::to_string(number < 80 ? 2000 + number : 1900 + number);
  }
  return std::string(digits);
}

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
      if (value > 1'000'000'000) {
        return std::string("0");
      }
      value = value * 10 + static_cast<std::size_t>(piece[pos] - '0');
    }
    return std::to_string(value);
  };
  return CompletedYear(parts->year) + "-" + number(parts->month) + "-" + number(parts->day);
}

std::string_view TransferTarget(std::string_view category) {
  if (category.size() < 3 || category.front() != '[' || category.back() != ']') {
    return {};
  }
  return category.substr(1, category.size() - 2);
}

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
    if (key.size() == type.size() &&
        std::equal(key.begin(), key.end(), type.begin(),
                   [&](char a, char b) { return lower(a) == lower(b); })) {
      return kind;
    }
  }
  return AccountKind::kChecking;
}

}  // namespace pellucor
