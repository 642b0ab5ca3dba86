// Decimal: the exact numbers behind the amount and credit-limit texts of the records, and their
// two-decimal form in a QIF file.
//
// A text is read by the leading-number rule: leading white space, an optional sign, digits with
// an optional decimal point, an optional exponent ("1.5e3"); reading stops at the first character
// that cannot continue the number, and a text without a number reads as zero. A comma between a
// digit of the whole-number part and exactly three digits (then a non-digit or the end) separates
// digit groups and is skipped ("1,234.56"); any other comma ends the number ("1,23" reads as 1).
// No inf, nan or hexadecimal forms. Values are held exactly, never in binary floating point, and
// nothing here depends on the locale. Sums, differences and comparisons are exact too.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellucor {

class Decimal {
 public:
  Decimal() = default;  // zero

  // The number at the start of text, by the leading-number rule above. When used is given, it
  // receives how many characters of text the number takes, leading white space included (0 for a
  // text without a number): what follows them is not part of the number.
  static Decimal Read(std::string_view text, std::size_t* used = nullptr);

  // What Read(text, used).WrittenHundredths() gives, without building the Decimal: none (used
  // still set) when the value is not InRange(). The plain forms that exports hold ("-1,234.56")
  // are read straight into a count; anything else (an exponent, more than 15 whole digits) takes
  // the way through Read.
  static std::optional<std::int64_t> ReadHundredths(std::string_view text,
                                                    std::size_t* used = nullptr);
  // The same for a NUL-terminated text, such as a record's field, without measuring it first.
  static std::optional<std::int64_t> ReadHundredths(const char* text, std::size_t* used = nullptr) {
    const char* stop = nullptr;
    if (const std::optional<std::int64_t> usual = UsualHundredths<true>(text, nullptr, &stop)) {
      if (used != nullptr) {
        *used = static_cast<std::size_t>(stop - text);
      }
      return usual;
    }
    return ReadUnusualHundredths(text, used);
  }

  bool negative() const { return negative_; }  // also for a negative zero ("-0")
  bool IsZero() const { return digits_.empty(); }

  Decimal Negated() const;
  Decimal Abs() const;

  // Whether the magnitude is below 10^15, the range that FormatHundredths writes exactly.
  bool InRange() const;

  // The value rounded to the nearest hundredth (exactly halfway away from zero), as printf's
  // "%<min_width>.2f" writes it: a minus before every negative value, negative zero included,
  // and blanks in front up to min_width characters. Any magnitude: beyond 10^15 too, all its
  // digits.
  std::string FormatHundredths(int min_width = 1) const;

  // The value that FormatHundredths writes, as a number: the same rounding, the sign kept (also
  // on a zero). Only for values InRange().
  Decimal RoundedToHundredths() const;
  // The same as a whole number of hundredths, negative for a negative value: 2110.57 gives
  // 211057. Only for values InRange(), whose hundredths stay below 10^17.
  std::int64_t WrittenHundredths() const;
  // A whole number of hundredths as a value: FromHundredths(-31240) is -312.40.
  static Decimal FromHundredths(std::int64_t hundredths);
  // Appends to *out what FormatHundredths(min_width) writes for the value of that many
  // hundredths: -31240 as "-312.40". A zero is written without a sign.
  static void AppendHundredths(std::int64_t hundredths, int min_width, std::string* out);

  // The exact value in plain positional form with at least two decimals and no digit groups,
  // for a value of any size: "-99999999999999999999.00", "0.125", "0.00". A minus before every
  // negative value but zero.
  std::string PlainText() const;

  // Exact sums and differences; a zero result is positive. The digits of the two operands may
  // span at most kMaxSpan places together (any two values InRange() with at most a few hundred
  // decimals do); beyond that, such as 1e900 + 1e-900, they throw std::length_error.
  static constexpr std::int64_t kMaxSpan = 4096;
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b) { return a + b.Negated(); }
  Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
  Decimal& operator-=(const Decimal& other) { return *this = *this - other; }

  // Comparison by value, for any two values: a negative zero equals zero.
  friend bool operator==(const Decimal& a, const Decimal& b);
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  // The digit that c is, or a value above 9 when it is none.
  static unsigned Digit(char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
  }
  // The form MYM writes nearly every amount in, read in one short pass where ReadHundredths is
  // called: an optional minus, one to three digits, groups of a comma and three digits, a point
  // and two decimals, and nothing after ("1,234.56", "-45.20"); or nothing at all (an empty
  // field), which is 0. Its hundredths and *stop at its end; none for any other text, which the
  // whole walk reads. The same figure as that walk gives (at most 15 whole digits: no overflow).
  template <bool kTerminated>
  static std::optional<std::int64_t> UsualHundredths(const char* const begin, const char* const end,
                                                     const char** stop) {
    // The character at p, or a NUL past the end, which is no digit, comma or point. In a
    // NUL-terminated text each character is looked at only once the one before it was no NUL.
    const auto at = [end](const char* p) { return kTerminated || p < end ? *p : '\0'; };
    const char* p = begin;
    if (kTerminated ? *p == '\0' : p == end) {
      *stop = p;
      return 0;
    }
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    unsigned digit = Digit(at(p));
    if (digit > 9) {
      return std::nullopt;
    }
    std::uint64_t whole = digit;
    if ((digit = Digit(at(++p))) <= 9) {
      whole = whole * 10 + digit;
      if ((digit = Digit(at(++p))) <= 9) {
        whole = whole * 10 + digit;
        if (Digit(at(++p)) <= 9) {
          return std::nullopt;  // more than three digits before a comma or the point
        }
      }
    }
    for (int groups = 0; at(p) == ','; ++groups, p += 4) {
      unsigned hundreds = 0;
      unsigned tens = 0;
      unsigned ones = 0;
      if (groups == 4 || (hundreds = Digit(at(p + 1))) > 9 || (tens = Digit(at(p + 2))) > 9 ||
          (ones = Digit(at(p + 3))) > 9) {
        return std::nullopt;
      }
      whole = whole * 1000 + hundreds * 100 + tens * 10 + ones;
    }
    unsigned tenths = 0;
    unsigned hundredths = 0;
    if (at(p) != '.' || (tenths = Digit(at(p + 1))) > 9 || (hundredths = Digit(at(p + 2))) > 9 ||
        (kTerminated ? p[3] != '\0' : p + 3 != end)) {
      return std::nullopt;
    }
    const auto magnitude = static_cast<std::int64_t>(whole * 100 + tenths * 10 + hundredths);
    *stop = p + 3;
    return negative ? -magnitude : magnitude;
  }

  // ReadHundredths of a NUL-terminated text that is not in the usual form.
  static std::optional<std::int64_t> ReadUnusualHundredths(const char* text, std::size_t* used);

  // The position above the highest digit: 10^Top() is the first power of ten above the magnitude.
  std::int64_t Top() const { return static_cast<std::int64_t>(digits_.size()) + exponent_; }
  // Compares the magnitudes.
  static std::strong_ordering CompareMagnitudes(const Decimal& a, const Decimal& b);
  // The magnitude rounded to whole hundredths (the cents of an amount).
  std::uint64_t Hundredths() const;
  // Sets digits_ and exponent_ from the digits of a whole number times 10^exponent, dropping
  // leading and trailing zeros.
  void SetDigits(std::string digits, std::int64_t exponent);

  bool negative_ = false;
  std::string digits_;         // significant digits, no leading or trailing zeros; empty for zero
  std::int64_t exponent_ = 0;  // the value is digits_ times 10 to this power
};

}  // namespace pellucor
