// The value scanner under both readers' rules: one table, each line read by both.
#include "mym/values.h"

#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace pellucor {
namespace {

struct Scanned {
  std::vector<std::string> values;  // the texts of the values that a comma ends
  std::string tail;                 // the text behind the last such comma
  bool operator==(const Scanned&) const = default;
};

void PrintTo(const Scanned& s, std::ostream* out) {
  *out << ::testing::PrintToString(s.values) << " tail " << ::testing::PrintToString(s.tail);
}

Scanned Scan(AfterClosingQuote rule, const std::string& line) {
  ValueScanner scanner(rule);
  Scanned scanned;
  const ScannedValue tail = scanner.Scan(
      line, [&](const ScannedValue& value) { scanned.values.emplace_back(value.text); });
  scanned.tail = tail.text;
  return scanned;
}

struct Case {
  std::string line;
  Scanned account_list;
  Scanned in_register;  // where it differs from the account list's; empty values and tail: same
  bool same = true;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.line);
}

Case Same(std::string line, const Scanned& scanned) {
  return {std::move(line), scanned, scanned, true};
}

Case Differs(std::string line, Scanned account_list, Scanned in_register) {
  return {std::move(line), std::move(account_list), std::move(in_register), false};
}

class ValueScannerTest : public ::testing::TestWithParam<Case> {};

TEST_P(ValueScannerTest, ReadsTheLineByEachRule) {
  EXPECT_EQ(Scan(AfterClosingQuote::kGathered, GetParam().line), GetParam().account_list);
  EXPECT_EQ(Scan(AfterClosingQuote::kDropped, GetParam().line), GetParam().in_register);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueScannerTest,
    ::testing::Values(
        Same("A,1,*Cash,", {{"A", "1", "*Cash"}, ""}), Same("A,1,*Cash", {{"A", "1"}, "*Cash"}),
        Same("", {{}, ""}), Same(",", {{""}, ""}),
        Same("\"Bank, main\",123,", {{"Bank, main", "123"}, ""}),
        Same("  abc  ,   ,", {{"abc", ""}, ""}), Same("\"  in quotes  \",", {{"in quotes"}, ""}),
        // A quote opens only as the very first character of a value; any other is dropped.
        Same(" \"a,b\",", {{"a", "b"}, ""}), Same("ab\"cd,", {{"abcd"}, ""}),
        Same("\"\",x,", {{"", "x"}, ""}),
        // A value still inside quotes at the end of the line is the tail.
        Same("A,\"open, never closed", {{"A"}, "open, never closed"}),
        // Only 255 characters are gathered.
        Same(std::string(254, ' ') + "abc,", {{"a"}, ""}),
        Same("\tA,\x82t\xE9,", {{"\tA", "\x82t\xE9"}, ""}),
        // Behind a closing quote: gathered in the account list, dropped in a register.
        Differs("\"abc\"def,", {{"abcdef"}, ""}, {{"abc"}, ""}),
        Differs("\"a\"\"b\",", {{"ab"}, ""}, {{"a"}, ""}),
        Differs("\"\"\"a\",x,", {{"a", "x"}, ""}, {{"", "x"}, ""}),
        Differs("\"memo\" tail\"", {{}, "memo tail"}, {{}, "memo"})));

// What the readers tell findings from: the raw value, its whole length and the dropped text.
TEST(ValueScannerTest, TellsTheRawValueItsWholeLengthAndWhatWasDropped) {
  ValueScanner scanner(AfterClosingQuote::kDropped);
  struct Copy {
    std::string raw, text, dropped;
    std::size_t length;
  };
  std::vector<Copy> values;
  const std::string line =
      "\"Pay\"ee ,  " + std::string(300, 'p') + "   ," + std::string(300, ' ') + "ab  ,\"open";
  const ScannedValue tail = scanner.Scan(line, [&](const ScannedValue& value) {
    values.push_back({std::string(value.raw), std::string(value.text), std::string(value.dropped),
                      value.length});
    EXPECT_FALSE(value.open_quote);
  });
  ASSERT_EQ(values.size(), 3U);
  EXPECT_EQ(values[0].raw, "\"Pay\"ee ");
  EXPECT_EQ(values[0].text, "Pay");
  EXPECT_EQ(values[0].dropped, "ee ");
  EXPECT_EQ(values[1].text, std::string(253, 'p'));
  EXPECT_EQ(values[1].length, 300U);
  EXPECT_EQ(values[1].dropped, "");
  EXPECT_EQ(values[2].text, "");
  EXPECT_EQ(values[2].length, 2U);
  EXPECT_EQ(tail.raw, "\"open");
  EXPECT_EQ(tail.text, "open");
  EXPECT_TRUE(tail.open_quote);
}

// The one place where the readers turn a block that cannot be obtained into a status.
TEST(ReportingMemoryFailureTest, TurnsBadAllocIntoAFailureNamingTheText) {
  Status outcome;
  char* result =
      ReportingMemoryFailure("'x.csv'", &outcome, []() -> char* { throw std::bad_alloc(); });
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(outcome.message, "not enough memory to read 'x.csv'");
  Status fine;
  EXPECT_EQ(ReportingMemoryFailure("'y'", &fine, [] { return 7; }), 7);
  EXPECT_TRUE(fine.ok);
}

}  // namespace
}  // namespace pellucor

namespace pellucor {
namespace {

// The word-at-a-time search agrees with a plain one for every place of the first quote or comma,
// in texts of every length around a word (with a comma behind the first as well), among characters
// next to them in value ('!', '#', '+',
// '-') and high ones, and when the search starts at any offset from a word's alignment. So does the
// search for one character alone (FindCharacter), for each of the two.
TEST(FindQuoteOrCommaTest, FindsTheFirstAsAPlainSearchWould) {
  const std::string fillers[] = {"a", "!", "#", "+", "-", "\x80", "\xA2", "\xAC", "\xFF", "\x01"};
  for (const std::string& filler : fillers) {
    for (std::size_t size = 0; size <= 20; ++size) {
      for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t first = 0; first <= size; ++first) {
          for (const char mark : {'"', ','}) {
            std::string text(offset, 'x');
            for (std::size_t i = 0; i < size; ++i) {
              text += filler;
            }
            const std::size_t at = offset + first * filler.size();
            if (first < size) {
              text[at] = mark;
              if (at + 1 < text.size()) {
                text.back() = ',';  // a later comma, which is not the first
              }
            }
            const char* const begin = text.data() + offset;
            const char* const end = text.data() + text.size();
            const char* plain = begin;
            while (plain < end && *plain != '"' && *plain != ',') {
              ++plain;
            }
            ASSERT_EQ(FindQuoteOrComma(begin, end) - begin, plain - begin)
                << ::testing::PrintToString(text) << " from " << offset;
            for (const char alone : {'"', ','}) {
              const char* plain_alone = begin;
              while (plain_alone < end && *plain_alone != alone) {
                ++plain_alone;
              }
              ASSERT_EQ(FindCharacter(begin, end, alone) - begin, plain_alone - begin)
                  << ::testing::PrintToString(text) << " from " << offset << " for " << alone;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace pellucor
