// Sum: an exact sum of amounts and figures, for every total the program makes (the check, the
// model of the finance programs' importers, the journal). It never wraps: it is a 64-bit count of
// hundredths while that holds it (every amount that can be written is one, and so are the sums of
// real registers), and an exact Decimal beyond, where the count would overflow or a figure is
// 10^15 or more. What can be written as an amount is asked with Written().
//
// Measured with check_bench (BM_Check, a 65,535-entry register and the sides of its transfers,
// 2026-12-17, the shared 2-core build machine, Release): the check takes 94 million instructions
// and 16 ms of processor time with these sums, 403 million and 85 ms with Decimal sums alone.
// The exact value, which few sums ever need, is held apart, so that a sum takes two words in the
// records of every account that hold several.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "money/decimal.h"

namespace pellucor {

class Sum {
 public:
  Sum() = default;  // zero
  Sum(const Sum& other) : small_(other.small_), big_(Copy(other.big_)) {}
  Sum& operator=(const Sum& other) {
    if (this != &other) {
      small_ = other.small_;
      big_ = Copy(other.big_);
    }
    return *this;
  }
  Sum(Sum&&) noexcept = default;
  Sum& operator=(Sum&&) noexcept = default;
  ~Sum() = default;

  // The value of a figure: its hundredths when it can be written, else the exact value.
  static Sum Of(const Decimal& value);
  // A count of hundredths: OfHundredths(-31240) is -312.40.
  static Sum OfHundredths(std::int64_t hundredths) {
    Sum sum;
    sum.small_ = hundredths;
    return sum;
  }

  Sum& operator+=(const Sum& other) {
    std::int64_t result = 0;
    if (!big_ && !other.big_ && !__builtin_add_overflow(small_, other.small_, &result)) [[likely]] {
      small_ = result;
    } else {
      AddExactly(other);
    }
    return *this;
  }
  Sum& operator+=(std::int64_t hundredths) {
    std::int64_t result = 0;
    if (!big_ && !__builtin_add_overflow(small_, hundredths, &result)) [[likely]] {
      small_ = result;
    } else {
      AddExactly(OfHundredths(hundredths));
    }
    return *this;
  }
  Sum& operator-=(const Sum& other) { return *this += -other; }
  Sum& operator-=(std::int64_t hundredths) {
    std::int64_t result = 0;
    if (!big_ && !__builtin_sub_overflow(small_, hundredths, &result)) [[likely]] {
      small_ = result;
    } else {
      *this -= OfHundredths(hundredths);
    }
    return *this;
  }
  Sum operator-() const;
  friend Sum operator+(Sum a, const Sum& b) { return a += b; }
  friend Sum operator-(Sum a, const Sum& b) { return a -= b; }

  // By value: a negative zero equals zero.
  friend bool operator==(const Sum& a, const Sum& b) {
    return !a.big_ && !b.big_ ? a.small_ == b.small_ : EqualExactly(a, b);
  }

  bool IsZero() const { return big_ ? big_->IsZero() : small_ == 0; }
  bool negative() const { return big_ ? big_->negative() : small_ < 0; }
  Decimal ToDecimal() const { return big_ ? *big_ : Decimal::FromHundredths(small_); }

  // The exact value with two decimals (more only where it has them), no digit groups:
  // "-1234.50", "99999999999999999999.00".
  std::string PlainText() const;

  // The sum as a count of hundredths when it is below 10^15 in magnitude, the range in which
  // amounts are written exactly (Decimal::InRange); none beyond, and for a sum with a part of a
  // hundredth.
  std::optional<std::int64_t> Written() const;

 private:
  void AddExactly(const Sum& other) {
    big_ = std::make_unique<Decimal>(ToDecimal() + other.ToDecimal());
  }
  static bool EqualExactly(const Sum& a, const Sum& b);
  static std::unique_ptr<Decimal> Copy(const std::unique_ptr<Decimal>& big) {
    return big ? std::make_unique<Decimal>(*big) : nullptr;
  }

  std::int64_t small_ = 0;
  std::unique_ptr<Decimal> big_;  // the value, once it does not fit small_
};

}  // namespace pellucor
