// Fuzz target: the value scanner that both readers cut their lines with.
//
// Input: the first byte chooses the rule (even: the account list's, odd: the register's), the
// rest up to a NUL is one line. The scanner is held to a reference written here, one character at
// a time and without the gathering limit: the same values in the same order, each with the text
// that its first 255 gathered characters give, its whole trimmed length, and its raw text; the raw
// texts joined with commas give the line back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "mym/values.h"

namespace {

using pellucor::fuzzing::Require;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> ReferenceValues(std::string_view line, bool drop_after_close) {
  enum { kUnquoted, kQuoted, kClosed } state = kUnquoted;
  std::vector<std::string> values(1);
  for (const char c : line) {
    std::string& current = values.back();
    if (c == '"') {
      if (state == kQuoted) {
        state = drop_after_close ? kClosed : kUnquoted;
      } else if (state == kUnquoted && current.empty()) {
        state = kQuoted;
      }
    } else if (c == ',' && state != kQuoted) {
      values.emplace_back();
      state = kUnquoted;
    } else if (state != kClosed) {
      current.push_back(c);
    }
  }
  return values;  // the last one is the tail
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const bool register_rule = (data[0] & 1U) != 0;
  const std::string_view line =
      pellucor::fuzzing::TextBeforeNul({reinterpret_cast<const char*>(data) + 1, size - 1});

  const std::vector<std::string> expected = ReferenceValues(line, register_rule);
  pellucor::ValueScanner scanner(register_rule ? pellucor::AfterClosingQuote::kDropped
                                               : pellucor::AfterClosingQuote::kGathered);
  std::size_t index = 0;
  std::string joined;
  const auto check = [&](const pellucor::ScannedValue& value) {
    Require(index < expected.size(), "no more values than the reference finds");
    const std::string& whole = expected[index];
    Require(value.text == Trimmed(std::string_view(whole).substr(0, pellucor::kMaxGathered)),
            "a value's text is its first 255 gathered characters, trimmed");
    Require(value.length == Trimmed(whole).size(), "a value's length is its whole trimmed length");
    Require(value.dropped.size() <= value.raw.size() &&
                value.raw.substr(value.raw.size() - value.dropped.size()) == value.dropped,
            "dropped text is the end of the raw value");
    joined.append(index == 0 ? "" : ",").append(value.raw);
    ++index;
  };
  scanner.Scan(line, [&](const pellucor::ScannedValue& value) {
    check(value);
    Require(!value.open_quote, "a value that a comma ends is not inside quotes");
  });
  const pellucor::ScannedValue tail = scanner.Scan(line, [](const pellucor::ScannedValue&) {});
  check(tail);
  Require(index == expected.size(), "as many values as the reference finds");
  Require(joined == line, "the raw values joined with commas give the line");
  return 0;
}
