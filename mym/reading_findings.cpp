// What the readers tell about the text they read: values cut to their fields, text dropped, and
// numbers that stop before the end of their text. Each finding is one short sentence that quotes
// the text involved as the file holds it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "money/decimal.h"
#include "mym/entry.h"
#include "mym/internal.h"
#include "mym/values.h"

namespace pellucor {
namespace {

std::string Quote(std::string_view text) {
  std::string quoted = "'";
  quoted.append(text).append("'");
  return quoted;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether the whole text is a number in the forms that exports hold: a sign, digits, digit groups
// (",234") and a fraction, as in "-1,954.80". The leading-number rule of Decimal reads all of such
// a text, so nothing of it is ignored. One pass without building anything: a conversion of the
// 11.6 MB export of convert_bench asks this of 327,675 amounts, which Decimal::ReadHundredths
// took 46 million instructions to read.
bool IsWholePlainNumber(const char* text) {
  const char* p = text;
  if (*p == '-' || *p == '+') {
    ++p;
  }
  if (!IsDigit(*p)) {
    return false;
  }
  while (IsDigit(*p)) {
    ++p;
  }
  while (*p == ',') {
    if (!IsDigit(p[1]) || !IsDigit(p[2]) || !IsDigit(p[3])) {
      return false;
    }
    p += 4;
  }
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) {
      ++p;
    }
  }
  return *p == '\0';
}

std::string Characters(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

}  // namespace

void FindingList::Add(FindingKind kind, std::size_t line, std::string what) {
  if (findings_ != nullptr) {
    findings_->push_back({kind, std::string(file_), line, std::move(what)});
  }
}

void FindingList::TakeBack() {
  if (findings_ != nullptr) {
    findings_->resize(start_);
  }
}

void FindingList::Cut(std::size_t line, std::string_view field, const ScannedValue& value,
                      std::string_view stored) {
  Add(FindingKind::kCut, line,
      std::string(field) + " cut to " + Characters(stored.size()) + " (" +
          std::to_string(value.length) + " given), kept " + Quote(stored));
}

void FindingList::DroppedBehindQuote(std::size_t line, std::string_view field,
                                     const ScannedValue& value) {
  if (WithoutBlanks(value.dropped).empty()) {
    return;
  }
  Add(FindingKind::kDropped, line,
      "Text behind the closing quote of " + std::string(field) +
          " dropped: " + Quote(WithoutBlanks(value.dropped)));
}

void FindingList::TellDroppedValues(std::size_t line, std::string_view where,
                                    const std::vector<std::string_view>& values) {
  std::string what = values.size() == 1 ? "A value" : std::to_string(values.size()) + " values";
  what.append(" ").append(where).append(" dropped: ");
  for (std::size_t i = 0; i < values.size(); ++i) {
    what.append(i == 0 ? "" : ", ").append(Quote(values[i]));
  }
  Add(FindingKind::kDropped, line, std::move(what));
}

void FindingList::DroppedTail(std::size_t line, const ScannedValue& tail) {
  const std::string_view raw = WithoutBlanks(tail.raw);
  if (findings_ == nullptr || raw.empty()) {
    return;
  }
  Add(FindingKind::kDropped, line,
      tail.open_quote ? "Quote never closed, the rest of the line dropped: " + Quote(raw)
                      : "Text behind the last comma dropped: " + Quote(raw));
}

void FindingList::Amount(std::size_t line, std::string_view field, const char* stored_text) {
  if (findings_ == nullptr) {
    return;
  }
  // An empty field, as one of an entry's payment and deposit nearly always is, holds nothing to
  // ignore.
  if (*stored_text == '\0' || IsWholePlainNumber(stored_text)) {
    return;
  }
  // Where the number stops is all that the other cases need: a number, then at most blanks.
  std::size_t used = 0;
  Decimal::ReadHundredths(stored_text, &used);
  const char* after = stored_text + used;
  while (*after == kBlank) {
    ++after;
  }
  if (*after == '\0') {
    return;
  }
  const std::string_view stored = stored_text;
  const std::string_view rest = stored.substr(used);
  const Decimal value = Decimal::Read(stored);
  const std::string read_as = value.InRange() ? value.FormatHundredths()
                                              : std::string(WithoutBlanks(stored.substr(0, used)));
  Add(FindingKind::kNumber, line,
      std::string(field) + " " + Quote(stored) + " read as " + read_as + ", ignoring " +
          Quote(rest));
}

void FindingList::HeaderLines(char* begin, char* end, LineEnd line_end, std::string_view record) {
  if (findings_ == nullptr) {
    return;
  }
  TextLines lines(begin, end, line_end, TextCut::kKept);
  TextLines::Line line{};
  for (std::size_t number = 1; number <= 2 && lines.Next(&line); ++number) {
    const std::string_view text = WithoutTrailingBlanks({line.text, line.size});
    if (!text.empty() && text.back() == ',') {
      Add(FindingKind::kSkippedLine, number,
          "Header line passed over, though it ends with a comma as " + std::string(record) +
              " does (is the file's header missing?): " + Quote(text));
    }
  }
}

// The writer takes the third piece of a date of three pieces as its year (CompletedYear in
// mym/entry.h): leading white space, an optional sign, digits.
void FindingList::Year(std::size_t line, std::string_view field, const char* date_text) {
  if (findings_ == nullptr) {
    return;
  }
  // The common case first, in one walk over the field: two slashes, then a year that is digits
  // (after white space and a sign) and at most blanks behind them.
  const char* slash = nullptr;
  int slashes = 0;
  const char* end = date_text;
  for (; *end != '\0'; ++end) {
    if (*end == '/') {
      ++slashes;
      slash = end;
    }
  }
  if (slashes != 2) {
    return;
  }
  const char* year_text = slash + 1;
  while (*year_text == ' ' || (*year_text >= '\t' && *year_text <= '\r')) {
    ++year_text;
  }
  if (*year_text == '+' || *year_text == '-') {
    ++year_text;
  }
  while (*year_text >= '0' && *year_text <= '9') {
    ++year_text;
  }
  while (*year_text == kBlank) {
    ++year_text;
  }
  if (*year_text == '\0') {
    return;
  }
  const std::string_view date(date_text, static_cast<std::size_t>(end - date_text));
  const std::optional<DateParts> parts = SplitDate(date);
  if (!parts) {
    return;
  }
  const std::string_view year = parts->year;
  std::size_t pos = year.find_first_not_of(" \t\n\v\f\r");
  if (pos == std::string_view::npos) {
    return;
  }
  const std::size_t sign = pos;
  if (year[pos] == '+' || year[pos] == '-') {
    ++pos;
  }
  const std::size_t digits_end = std::min(year.find_first_not_of("0123456789", pos), year.size());
  const std::string_view rest = year.substr(digits_end);
  if (WithoutBlanks(rest).empty()) {
    return;
  }
  const std::string_view number =
      digits_end == pos ? std::string_view("0") : year.substr(sign, digits_end - sign);
  Add(FindingKind::kNumber, line,
      std::string(field) + " " + Quote(date) + ": the year reads as " + std::string(number) +
          ", ignoring " + Quote(rest));
}

}  // namespace pellucor
