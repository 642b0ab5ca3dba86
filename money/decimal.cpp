#include "money/decimal.h"

#include <algorithm>
#include <charconv>
#include <compare>
#include <cstddef>
#include <stdexcept>
#include <utility>

namespace pellucor {
namespace {

// Exponents beyond this only tell that a value is far out of range (or far below a hundredth);
// reading stops growing them here so that no arithmetic overflows.
constexpr std::int64_t kExponentLimit = 1'000'000'000'000;

// The largest magnitude written exactly has 15 whole-number digits.
constexpr std::int64_t kMaxWholeDigits = 15;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// White space as strtod skips it in the C locale.
bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');  // tab, line feed, vertical tab, form feed, CR
}

// Whether text holds exactly three digits from start on, followed by a non-digit or the end.
bool IsDigitGroup(std::string_view text, std::size_t start) {
  if (text.size() < start + 3) {
    return false;
  }
  for (std::size_t i = start; i < start + 3; ++i) {
    if (!IsDigit(text[i])) {
      return false;
    }
  }
  return text.size() == start + 3 || !IsDigit(text[start + 3]);
}

}  // namespace

Decimal Decimal::Read(std::string_view text, std::size_t* used) {
  std::size_t ignored = 0;
  if (used == nullptr) {
    used = &ignored;
  }
  *used = 0;
  std::size_t pos = 0;
  while (pos < text.size() && IsSpace(text[pos])) {
    ++pos;
  }
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  std::string mantissa;  // every digit read, whole-number part first
  std::int64_t fraction_digits = 0;
  while (pos < text.size()) {
    if (IsDigit(text[pos])) {
      mantissa.push_back(text[pos]);
      ++pos;
    } else if (text[pos] == ',' && !mantissa.empty() && IsDigitGroup(text, pos + 1)) {
      ++pos;
    } else {
      break;
    }
  }
  const bool whole_digits = !mantissa.empty();
  if (pos < text.size() && text[pos] == '.' &&
      (whole_digits || (pos + 1 < text.size() && IsDigit(text[pos + 1])))) {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) {
      mantissa.push_back(text[pos]);
      ++fraction_digits;
      ++pos;
    }
  }
  if (mantissa.empty()) {
    return Decimal();
  }
  *used = pos;

  std::int64_t exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t exponent_pos = pos + 1;
    bool exponent_negative = false;
    if (exponent_pos < text.size() && (text[exponent_pos] == '+' || text[exponent_pos] == '-')) {
      exponent_negative = text[exponent_pos] == '-';
      ++exponent_pos;
    }
    // Without a digit the "e" is not part of the number ("1e" reads as 1).
    while (exponent_pos < text.size() && IsDigit(text[exponent_pos])) {
      if (exponent < kExponentLimit) {
        exponent = exponent * 10 + (text[exponent_pos] - '0');
      }
      ++exponent_pos;
      *used = exponent_pos;
    }
    if (exponent_negative) {
      exponent = -exponent;
    }
  }

  Decimal result;
  result.negative_ = negative;
  const std::size_t first = mantissa.find_first_not_of('0');
  if (first == std::string::npos) {
    return result;  // a zero, with its sign
  }
  const std::size_t last = mantissa.find_last_not_of('0');
  result.exponent_ =
      exponent - fraction_digits + static_cast<std::int64_t>(mantissa.size() - 1 - last);
  mantissa.resize(last + 1);
  mantissa.erase(0, first);
  result.digits_ = std::move(mantissa);
  return result;
}

namespace {

// The digit that c is, or a value above 9 when it is none.
unsigned DigitValue(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

// The walk of ReadHundredths over [p, end), or over a NUL-terminated text when kTerminated (the
// NUL then ends every part of a number, as the end does). Sets *stop where the number ends (at p
// when there is none) and gives its hundredths; none when the general way through Read must
// decide: an exponent, or more than 15 whole digits.
template <bool kTerminated>
std::optional<std::int64_t> WalkHundredths(const char* const begin, const char* const end,
                                           const char** stop) {
  const auto more = [end](const char* at) { return kTerminated || at < end; };
  const char* p = begin;
  *stop = begin;
  while (more(p) && IsSpace(*p)) {
    ++p;
  }
  bool negative = false;
  if (more(p) && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // Whole-number digits, leading zeros included; beyond 15 of them Read decides (the count may
  // have wrapped then, which does no harm: it is not used).
  std::uint64_t whole = 0;
  std::size_t whole_digits = 0;
  while (true) {
    const char* const run = p;
    for (unsigned digit = 0; more(p) && (digit = DigitValue(*p)) <= 9; ++p) {
      whole = whole * 10 + digit;
    }
    whole_digits += static_cast<std::size_t>(p - run);
    // A digit group: a comma, exactly three digits, then no digit.
    if (whole_digits > 0 && more(p) && *p == ',' && more(p + 3) && DigitValue(p[1]) <= 9 &&
        DigitValue(p[2]) <= 9 && DigitValue(p[3]) <= 9 && (!more(p + 4) || DigitValue(p[4]) > 9)) {
      ++p;
      continue;
    }
    break;
  }
  if (whole_digits > static_cast<std::size_t>(kMaxWholeDigits)) {
    return std::nullopt;
  }
  bool digits = whole_digits > 0;
  std::uint64_t cents = 0;
  bool round_up = false;
  if (more(p) && *p == '.' && (digits || (more(p + 1) && DigitValue(p[1]) <= 9))) {
    ++p;
    const char* const fraction = p;
    while (more(p) && DigitValue(*p) <= 9) {
      ++p;
    }
    const auto fraction_digits = static_cast<std::size_t>(p - fraction);
    digits = digits || fraction_digits > 0;
    if (fraction_digits > 0) {
      cents = std::uint64_t{DigitValue(fraction[0])} * 10;
    }
    if (fraction_digits > 1) {
      cents += DigitValue(fraction[1]);
    }
    round_up = fraction_digits > 2 && fraction[2] >= '5';
  }
  if (!digits) {
    return 0;
  }
  *stop = p;
  // An exponent ("e5", "E-2") goes through Read; an "e" without digits is no part of the number.
  if (more(p) && (*p == 'e' || *p == 'E')) {
    const char* exponent = p + 1;
    if (more(exponent) && (*exponent == '+' || *exponent == '-')) {
      ++exponent;
    }
    if (more(exponent) && DigitValue(*exponent) <= 9) {
      return std::nullopt;
    }
  }
  const auto magnitude = static_cast<std::int64_t>(whole * 100 + cents + (round_up ? 1 : 0));
  return negative ? -magnitude : magnitude;
}

// What Read(text, used) gives, through WrittenHundredths, when the walk leaves it to Read.
std::optional<std::int64_t> ReadGenerally(std::string_view text, std::size_t* used) {
  const Decimal value = Decimal::Read(text, used);
  if (!value.InRange()) {
    return std::nullopt;
  }
  return value.WrittenHundredths();
}

// ReadHundredths of a text that is not in the usual form: the walk, then Read where it must
// decide. Apart from the usual form's short pass, which needs no frame for it.
template <bool kTerminated>
[[gnu::noinline]] std::optional<std::int64_t> ReadUnusually(const char* begin, const char* end,
                                                            std::size_t* used) {
  const char* stop = nullptr;
  const std::optional<std::int64_t> hundredths = WalkHundredths<kTerminated>(begin, end, &stop);
  if (!hundredths) {
    if constexpr (kTerminated) {
      return ReadGenerally(begin, used);
    } else {
      return ReadGenerally(std::string_view(begin, static_cast<std::size_t>(end - begin)), used);
    }
  }
  if (used != nullptr) {
    *used = static_cast<std::size_t>(stop - begin);
  }
  return hundredths;
}

}  // namespace

std::optional<std::int64_t> Decimal::ReadHundredths(std::string_view text, std::size_t* used) {
  const char* stop = nullptr;
  const char* const end = text.data() + text.size();
  if (const std::optional<std::int64_t> usual = UsualHundredths<false>(text.data(), end, &stop)) {
    if (used != nullptr) {
      *used = static_cast<std::size_t>(stop - text.data());
    }
    return usual;
  }
  return ReadUnusually<false>(text.data(), end, used);
}

std::optional<std::int64_t> Decimal::ReadUnusualHundredths(const char* text, std::size_t* used) {
  return ReadUnusually<true>(text, nullptr, used);
}

Decimal Decimal::Negated() const {
  Decimal result = *this;
  result.negative_ = !negative_;
  return result;
}

Decimal Decimal::Abs() const {
  Decimal result = *this;
  result.negative_ = false;
  return result;
}

bool Decimal::InRange() const {
  return IsZero() || static_cast<std::int64_t>(digits_.size()) + exponent_ <= kMaxWholeDigits;
}

std::uint64_t Decimal::Hundredths() const {
  // The magnitude times 100 is digits_ times 10^shift; keep its whole part and round on the digit
  // after it. InRange() bounds the result to 17 digits.
  const std::int64_t shift = exponent_ + 2;
  const auto length = static_cast<std::int64_t>(digits_.size());
  std::uint64_t cents = 0;
  char rounding_digit = '0';
  if (shift >= 0) {
    for (char digit : digits_) {
      cents = cents * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    for (std::int64_t i = 0; i < shift; ++i) {
      cents *= 10;
    }
  } else {
    const std::int64_t kept = length + shift;
    for (std::int64_t i = 0; i < kept; ++i) {
      cents = cents * 10 + static_cast<std::uint64_t>(digits_[static_cast<std::size_t>(i)] - '0');
    }
    if (kept >= 0) {
      rounding_digit = digits_[static_cast<std::size_t>(kept)];
    }
  }
  if (rounding_digit >= '5') {
    ++cents;
  }
  return cents;
}

namespace {

// Appends a magnitude of cents with its sign as "%<min_width>.2f" writes it.
void AppendCents(bool negative, std::uint64_t cents, int min_width, std::string* out) {
  // Sign, up to 20 digits, the point and two decimals fit; blanks go in front when needed.
  char formatted[32];
  char* end = formatted;
  if (negative) {
    *end++ = '-';
  }
  const std::uint64_t whole = cents / 100;
  const auto fraction = static_cast<unsigned>(cents - whole * 100);
  end = std::to_chars(end, formatted + sizeof formatted, whole).ptr;
  *end++ = '.';
  *end++ = static_cast<char>('0' + fraction / 10);
  *end++ = static_cast<char>('0' + fraction % 10);
  const auto size = static_cast<std::size_t>(end - formatted);
  const auto width = static_cast<std::size_t>(min_width < 0 ? 0 : min_width);
  if (width > size) {
    out->append(width - size, ' ');
  }
  out->append(formatted, size);
}

}  // namespace

std::string Decimal::FormatHundredths(int min_width) const {
  std::string text;
  if (InRange()) {
    AppendCents(negative_, Hundredths(), min_width, &text);
    return text;
  }
  // Beyond 10^15 the hundredths do not fit a count: they are worked out on the digits. The whole
  // part has 16 digits or more, so the digits kept are never none.
  std::string cents = digits_;
  const std::int64_t shift = exponent_ + 2;
  if (shift >= 0) {
    cents.append(static_cast<std::size_t>(shift), '0');
  } else {
    const auto kept = static_cast<std::size_t>(static_cast<std::int64_t>(cents.size()) + shift);
    const bool up = cents[kept] >= '5';
    cents.resize(kept);
    for (std::size_t at = kept; up && at-- > 0;) {
      if (cents[at] != '9') {
        ++cents[at];
        break;
      }
      cents[at] = '0';
      if (at == 0) {
        cents.insert(cents.begin(), '1');
      }
    }
  }
  cents.insert(cents.size() - 2, 1, '.');
  if (negative_) {
    cents.insert(cents.begin(), '-');
  }
  const auto width = static_cast<std::size_t>(min_width < 0 ? 0 : min_width);
  if (width > cents.size()) {
    text.append(width - cents.size(), ' ');
  }
  return text + cents;
}

std::string Decimal::PlainText() const {
  std::string whole = "0";
  std::string fraction;
  if (!digits_.empty()) {
    if (exponent_ >= 0) {
      whole = digits_ + std::string(static_cast<std::size_t>(exponent_), '0');
    } else {
      const auto places = static_cast<std::size_t>(-exponent_);
      const std::string padded = places >= digits_.size()
                                     ? std::string(places - digits_.size() + 1, '0') + digits_
                                     : digits_;
      whole = padded.substr(0, padded.size() - places);
      fraction = padded.substr(padded.size() - places);
    }
  }
  if (fraction.size() < 2) {
    fraction.append(2 - fraction.size(), '0');
  }
  return (negative_ && !digits_.empty() ? "-" : "") + whole + "." + fraction;
}

void Decimal::AppendHundredths(std::int64_t hundredths, int min_width, std::string* out) {
  // The magnitude as unsigned, so that the most negative count has one too.
  const std::uint64_t magnitude = hundredths < 0 ? 0 - static_cast<std::uint64_t>(hundredths)
                                                 : static_cast<std::uint64_t>(hundredths);
  AppendCents(hundredths < 0, magnitude, min_width, out);
}

std::int64_t Decimal::WrittenHundredths() const {
  const auto hundredths = static_cast<std::int64_t>(Hundredths());
  return negative_ ? -hundredths : hundredths;
}

Decimal Decimal::FromHundredths(std::int64_t hundredths) {
  // The magnitude as unsigned, so that the most negative count has one too.
  const std::uint64_t magnitude = hundredths < 0 ? 0 - static_cast<std::uint64_t>(hundredths)
                                                 : static_cast<std::uint64_t>(hundredths);
  char text[24];
  char* const end = std::to_chars(text, text + sizeof text, magnitude).ptr;
  Decimal result;
  result.SetDigits(std::string(text, end), -2);
  result.negative_ = hundredths < 0;
  return result;
}

Decimal Decimal::RoundedToHundredths() const {
  char text[24];
  char* const end = std::to_chars(text, text + sizeof text, Hundredths()).ptr;
  Decimal result;
  result.negative_ = negative_;
  result.SetDigits(std::string(text, end), -2);
  return result;
}

void Decimal::SetDigits(std::string digits, std::int64_t exponent) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    digits_.clear();
    exponent_ = 0;
    return;
  }
  const std::size_t last = digits.find_last_not_of('0');
  exponent_ = exponent + static_cast<std::int64_t>(digits.size() - 1 - last);
  digits.resize(last + 1);
  digits.erase(0, first);
  digits_ = std::move(digits);
}

std::strong_ordering Decimal::CompareMagnitudes(const Decimal& a, const Decimal& b) {
  if (a.IsZero() || b.IsZero()) {
    return a.digits_.size() <=> b.digits_.size();  // zero is below every other magnitude
  }
  if (a.Top() != b.Top()) {
    return a.Top() <=> b.Top();
  }
  // Same top position: the digits compare from the highest on, a missing digit counting as 0.
  // Neither ends in a zero, so the one that goes on is the larger when all else is equal.
  const int order = a.digits_.compare(b.digits_);
  return order <=> 0;
}

bool operator==(const Decimal& a, const Decimal& b) {
  return std::is_eq(a <=> b);
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  const bool a_negative = a.negative_ && !a.IsZero();
  const bool b_negative = b.negative_ && !b.IsZero();
  if (a_negative != b_negative) {
    return a_negative ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  return a_negative ? Decimal::CompareMagnitudes(b, a) : Decimal::CompareMagnitudes(a, b);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  if (a.IsZero() || b.IsZero()) {
    Decimal result = a.IsZero() ? b : a;
    if (result.IsZero()) {
      result.negative_ = false;
    }
    return result;
  }
  const std::int64_t bottom = std::min(a.exponent_, b.exponent_);
  const std::int64_t top = std::max(a.Top(), b.Top());
  if (top - bottom > Decimal::kMaxSpan) {
    throw std::length_error("the sum of two decimals spans more places than it may");
  }
  // Both magnitudes as whole numbers of (top - bottom) digits, in units of 10^bottom, with one
  // more place in front for a carry.
  const auto width = static_cast<std::size_t>(top - bottom) + 1;
  const auto aligned = [&](const Decimal& value) {
    std::string digits(width, '0');
    const auto start = static_cast<std::size_t>(top - value.Top()) + 1;
    digits.replace(start, value.digits_.size(), value.digits_);
    return digits;
  };
  std::string larger = aligned(a);
  std::string smaller = aligned(b);
  bool negative = a.negative_;
  if (a.negative_ != b.negative_ && std::is_lt(Decimal::CompareMagnitudes(a, b))) {
    std::swap(larger, smaller);
    negative = b.negative_;
  }
  int carry = 0;
  const int direction = a.negative_ == b.negative_ ? 1 : -1;  // add or subtract the smaller
  for (std::size_t i = width; i-- > 0;) {
    int digit = (larger[i] - '0') + direction * (smaller[i] - '0') + carry;
    carry = 0;
    if (digit >= 10) {
      digit -= 10;
      carry = 1;
    } else if (digit < 0) {
      digit += 10;
      carry = -1;
    }
    larger[i] = static_cast<char>('0' + digit);
  }
  Decimal result;
  result.SetDigits(std::move(larger), bottom);
  result.negative_ = negative && !result.IsZero();
  return result;
}

}  // namespace pellucor
