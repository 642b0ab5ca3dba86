#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mym/mym.h"
#include "mym/tests/test_support.h"

namespace pellucor {
namespace {

using namespace std::string_literals;
using testing::Account;
using testing::AccountOf;
using testing::BlockWatch;

constexpr const char* kHeader = "H1\r\nH2\r\n";

struct ParsedList {
  std::vector<Account> accounts;
  std::uint16_t count = 0;
  bool null = true;
  Status status;
};

// Parses a copy of text and releases the table again.
ParsedList ParseList(std::string text) {
  ParsedList parsed;
  parsed.count = 12345;
  MYM* table = ParseMYMData(text.data(), &parsed.count, &parsed.status);
  parsed.null = table == nullptr;
  for (std::size_t i = 0; table != nullptr && i < parsed.count; ++i) {
    parsed.accounts.push_back(AccountOf(table[i]));
    EXPECT_EQ(table[i].mymaccount, nullptr);
    EXPECT_EQ(table[i].usMYMAcctNum, 0);
  }
  FreeMYMData(table, parsed.count);
  return parsed;
}

// One account line under the two header lines.
Account ParseLine(const std::string& line) {
  const ParsedList parsed = ParseList(kHeader + line);
  EXPECT_TRUE(parsed.status.ok) << parsed.status.message;
  EXPECT_EQ(parsed.count, 1) << line;
  return parsed.accounts.empty() ? Account{} : parsed.accounts[0];
}

struct LineCase {
  std::string line;
  std::vector<std::string> fields;  // the leading fields; the others are empty
};

void PrintTo(const LineCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.line);
}

class AccountLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(AccountLineTest, FillsTheFieldsOfItsColumns) {
  EXPECT_EQ(ParseLine(GetParam().line), testing::MakeAccount(GetParam().fields));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, AccountLineTest,
    ::testing::Values(LineCase{"A,1,*Cash,", {"A", "1", "*Cash"}},
                      // The value after the last comma is never a field.
                      LineCase{"A,1,*Cash", {"A", "1"}},
                      LineCase{"1,2,3,4,5,6,7,8,9,10,11,12,13",
                               {"1", "2", "3", "4", "6", "8", "9", "11", ""}},
                      LineCase{"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,",
                               {"1", "2", "3", "4", "6", "8", "9", "11", "13"}},
                      LineCase{"\"Bank, main\",123,*Checking,", {"Bank, main", "123", "*Checking"}},
                      LineCase{"  abc  ,   ,x,", {"abc", "", "x"}},
                      LineCase{"\"  in quotes  \",", {"in quotes"}},
                      LineCase{std::string(30, 'v') + "," + std::string(29, 'w') + ",",
                               {std::string(29, 'v'), std::string(29, 'w')}},
                      // Only 255 characters are gathered: 254 blanks and the 'a'.
                      LineCase{std::string(254, ' ') + "abc,", {"a"}},
                      // Tabs and 8-bit bytes are text, kept as they are.
                      LineCase{"\tA,\x82t\xE9,", {"\tA", "\x82t\xE9"}}));

INSTANTIATE_TEST_SUITE_P(Quotes, AccountLineTest,
                         ::testing::Values(
                             // A quote opens quoting only as the very first character of a field.
                             LineCase{" \"a,b\",", {"a", "b"}}, LineCase{"ab\"cd,", {"abcd"}},
                             // Text behind a closing quote still belongs to the value.
                             LineCase{"\"abc\"def,", {"abcdef"}},
                             // Two quotes are no escape: the first closes, the second is dropped.
                             LineCase{"\"a\"\"b\",", {"ab"}},
                             // An empty quoted value closes like any other.
                             LineCase{"\"\",x,\"y\",z,", {"", "x", "y", "z"}},
                             LineCase{"\"\",x,y", {"", "x"}},
                             // A quoted value still open at the end of the line is dropped.
                             LineCase{"A,\"open, never closed,", {"A"}}));

TEST(AccountListTest, EveryLineAfterTheHeaderIsOneAccountInFileOrder) {
  const ParsedList parsed = ParseList("H1\r\nH2\r\nA,\r\nB,\r\nC,\r\n");
  ASSERT_EQ(parsed.count, 3);
  EXPECT_EQ(parsed.accounts[0].name, "A");
  EXPECT_EQ(parsed.accounts[1].name, "B");
  EXPECT_EQ(parsed.accounts[2].name, "C");
}

TEST(AccountListTest, EmptyAndBlankLinesAreNoAccounts) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"H1\r\nH2\r\nA,1,*Cash,\r\n", {"A"}},
      {"H1\r\nH2\r\nA,1,*Cash,", {"A"}},
      {"H1\r\nH2\r\n\r\nA,\r\n   \r\n\r\nB,\r\n\r\n", {"A", "B"}},
      {"H1\r\nH2\r\n   \r\n", {}},
      // A line of commas is no blank line: it is an account with empty fields.
      {"H1\r\nH2\r\n,,,\r\n", {""}},
  };
  for (const Case& c : cases) {
    const ParsedList parsed = ParseList(c.text);
    std::vector<std::string> names;
    for (const Account& a : parsed.accounts) {
      names.push_back(a.name);
    }
    EXPECT_EQ(names, c.names) << c.text;
    EXPECT_EQ(parsed.null, c.names.empty()) << c.text;
  }
}

TEST(AccountListTest, TextsWithoutAccountLinesGiveNoTable) {
  for (const std::string& text :
       {""s, "H1"s, "H1\r\nH2"s, "H1\r\nH2\r\n"s, "H1\nH2\n"s, "H1\rH2"s, "\r\nA,\r\n"s}) {
    const ParsedList parsed = ParseList(text);
    EXPECT_TRUE(parsed.null) << text;
    EXPECT_EQ(parsed.count, 0) << text;
    EXPECT_TRUE(parsed.status.ok) << text;
  }
}

// MYM ends its lines with CR LF. A text without a single CR LF is read by the line ends it has:
// LF alone, or else CR alone. Where there is a CR LF, a lone CR or LF is text, as it always was.
TEST(AccountListTest, LinesEndWithCrLfOrElseWithLfOrCrAlone) {
  struct Case {
    std::string text;
    std::vector<Account> accounts;
  };
  const std::vector<Case> cases = {
      {"H1\r\nH2\r\nA,1,\r\nB,2,\r\n",
       {testing::MakeAccount({"A", "1"}), testing::MakeAccount({"B", "2"})}},
      {"H1\nH2\nA,1,\nB,2,\n",
       {testing::MakeAccount({"A", "1"}), testing::MakeAccount({"B", "2"})}},
      {"H1\rH2\rA,1,\rB,2,", {testing::MakeAccount({"A", "1"}), testing::MakeAccount({"B", "2"})}},
      // One CR LF anywhere makes the text a CR LF text, read as it always was.
      {"H1\r\nH2\r\nA,1\n2,\rB,\r\n", {testing::MakeAccount({"A", "1\n2", "\rB"})}},
      {"H1\nH2\nA,1,\r\n", {}},
      {"H1\nH2\r\nA,1,\r\nB,\r\n", {testing::MakeAccount({"B"})}},
      // A lone CR before the first CR LF (in the first header line) is text: the CR LF decides,
      // and a lone LF stays text too.
      {"H\r1\r\nH2\r\nA,1\n2,\r\nB,2,\r\n",
       {testing::MakeAccount({"A", "1\n2"}), testing::MakeAccount({"B", "2"})}},
      {"\rH1\r\nH2\r\nA,1\r,\r\n", {testing::MakeAccount({"A", "1\r"})}},
  };
  for (const Case& c : cases) {
    const ParsedList parsed = ParseList(c.text);
    EXPECT_EQ(parsed.accounts, c.accounts) << ::testing::PrintToString(c.text);
  }
}

TEST(AccountListTest, HeaderLinesAreSkippedWhateverTheyHold) {
  const ParsedList parsed = ParseList("X,1,\r\n\r\nA,\r\n");
  ASSERT_EQ(parsed.count, 1);
  EXPECT_EQ(parsed.accounts[0].name, "A");
}

TEST(AccountListTest, NullTextIsEmpty) {
  std::uint16_t count = 7;
  Status status = Status::Failure("left over");
  EXPECT_EQ(ParseMYMData(nullptr, &count, &status), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(status.ok);
}

TEST(AccountListTest, NulByteEndsTheText) {
  const ParsedList parsed = ParseList("H1\r\nH2\r\nA,\r\nB\0,\r\nC,\r\n"s);
  ASSERT_EQ(parsed.count, 2);
  EXPECT_EQ(parsed.accounts[1].name, "");
}

TEST(AccountListTest, TextIsCutIntoLinesInPlace) {
  for (const auto& [before, after] :
       {std::pair{"H1\r\nH2\r\nA,\r\n"s, "H1\0\nH2\0\nA,\0\n"s},
        std::pair{"H1\nH2\nA,\n"s, "H1\0H2\0A,\0"s}, std::pair{"H1\rH2\rA,"s, "H1\0H2\0A,"s}}) {
    std::string text = before;
    std::uint16_t count = 0;
    MYM* const table = ParseMYMData(text.data(), &count);
    FreeMYMData(table, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(text, after);
  }
}

// Column counts are not held in 16 bits: the 65537th value of a line is no first column.
TEST(AccountListTest, ColumnCountDoesNotWrap) {
  const std::string line = "Name," + std::string(65535, ',') + "Wrapped,";
  EXPECT_EQ(ParseLine(line).name, "Name");
}

// A line's value was never taken beyond the 16-bit column count, and neither is a table.
TEST(AccountListTest, TableOfMoreThan65535AccountsIsRefusedWhole) {
  std::string text = kHeader;
  for (int i = 0; i < 65535; ++i) {
    text += "a,\r\n";
  }
  const BlockWatch blocks;
  const ParsedList fits = ParseList(text);
  EXPECT_EQ(fits.count, 65535);
  EXPECT_TRUE(fits.status.ok);

  text += "a,\r\n";
  const ParsedList too_many = ParseList(text);
  EXPECT_TRUE(too_many.null);
  EXPECT_EQ(too_many.count, 0);
  EXPECT_FALSE(too_many.status.ok);
  EXPECT_EQ(too_many.status.message, "the account list holds more than 65535 accounts");
  EXPECT_TRUE(blocks.Balanced());
}

// The table is one block obtained once, exactly as long as the accounts, whatever their number:
// no growth one account at a time and no spare room.
TEST(AccountListTest, TableIsOneExactBlock) {
  std::string text = kHeader;
  for (int i = 0; i < 1000; ++i) {
    text += "Account " + std::to_string(i) + ",1,*Cash,\r\n";
  }
  const BlockWatch blocks;
  ResetPeakBlockBytes();
  const std::size_t live_before = CurrentBlockUsage().live_bytes;
  std::uint16_t count = 0;
  MYM* table = ParseMYMData(text.data(), &count);
  ASSERT_EQ(count, 1000);
  EXPECT_EQ(blocks.Obtained(), 1U);
  EXPECT_EQ(CurrentBlockUsage().peak_bytes - live_before, 1000 * sizeof(MYM));
  EXPECT_STREQ(table[999].Account_Name, "Account 999");
  FreeMYMData(table, count);
  EXPECT_TRUE(blocks.Balanced());
}

}  // namespace
}  // namespace pellucor
