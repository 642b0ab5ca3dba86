/*
 * Turns amounts into display text: counts and sums become a Decimal first, so range check,
 * rounding and grouping happen once.
 */
#include "money/format.h"

namespace pellucor {

std::string FormatMoney(const Sum& value) {
  return FormatMoney(value.ToDecimal());
}

std::string FormatMoney(std::int64_t hundredths) {
  return FormatMoney(Decimal::FromHundredths(hundredths));
}

std::string FormatMoney(const Decimal& value) {
  if (!value.InRange()) {
    return value.negative() ? "-10^15 or more" : "10^15 or more";
  }
  // A zero is shown without a sign.
  const Decimal shown = value.RoundedToHundredths();
  std::string plain = (shown.IsZero() ? Decimal() : shown).FormatHundredths();
  const std::size_t digits_start = plain.front() == '-' ? 1 : 0;
  const std::size_t point = plain.find('.');
  // Commas go in from the point leftward, so positions still to come never shift: 1234567.00 gets
  // them at 4, then 1.
  for (std::size_t at = point; at > digits_start + 3; at -= 3) {
    plain.insert(at - 3, 1, ',');
  }
  return plain;
}

}  // namespace pellucor
