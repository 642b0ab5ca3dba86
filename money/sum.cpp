/*
 * Keeps a total in small_ until big_ is set; from then on big_ alone is the value, and arithmetic
 * never moves it back.
 */
#include "money/sum.h"

#include <limits>

namespace pellucor {
namespace {

constexpr std::int64_t kWritable = 100'000'000'000'000'000;  // 10^15 in hundredths

}  // namespace

Sum Sum::Of(const Decimal& value) {
  Sum sum;
  if (value.InRange()) {
    // Rounds to whole hundredths: 0.125 is kept as 13.
    sum.small_ = value.WrittenHundredths();
  } else {
    sum.big_ = std::make_unique<Decimal>(value);
  }
  return sum;
}

Sum Sum::operator-() const {
  Sum negated = *this;
  // The lowest 64-bit count has no positive counterpart, so its negation needs a Decimal.
  if (big_ || small_ == std::numeric_limits<std::int64_t>::min()) {
    negated.big_ = std::make_unique<Decimal>(ToDecimal().Negated());
  } else {
    negated.small_ = -small_;
  }
  return negated;
}

bool Sum::EqualExactly(const Sum& a, const Sum& b) {
  return a.ToDecimal() == b.ToDecimal();
}

std::string Sum::PlainText() const {
  if (big_) {
    return big_->PlainText();
  }
  std::string text;
  Decimal::AppendHundredths(small_, 1, &text);
  return text;
}

std::optional<std::int64_t> Sum::Written() const {
  if (!big_) {
    // Additions can carry small_ past 10^17 without overflowing, so the count needs its own range
    // check.
    if (small_ <= -kWritable || small_ >= kWritable) {
      return std::nullopt;
    }
    return small_;
  }
  // A value that left the count may come back into range (a large sum and its negation).
  if (!big_->InRange() || !(big_->RoundedToHundredths() == *big_)) {
    return std::nullopt;
  }
  return big_->WrittenHundredths();
}

}  // namespace pellucor
