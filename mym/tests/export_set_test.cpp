/*
 * Checks how exported files are matched to the accounts of a list. A file's first line is parsed
 * into an ExportHeader, giving its kind and, for a register, the account name; PlaceRegisters then
 * looks that name up in the table and sorts the files into placed, problems and set aside. The
 * placement tests build their headers with the real parser, so they depend on both steps. Smaller
 * tests cover the lookup of one name, the check of a header against an expected account, and a
 * file that cannot be read.
 */
#include "mym/export_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mym/tests/test_support.h"

namespace pellucor {
namespace {

using Kind = ExportHeader::Kind;

// The name becomes the suffix of the generated test's name, so it must be unique in its suite and
// made of letters and digits. For kinds other than a register the expected account is empty.
struct HeaderCase {
  const char* name;
  std::string text;
  Kind kind;
  std::string account;
};

class HeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTest, FirstLineSaysWhatTheFileIs) {
  const ExportHeader header = ParseExportHeader(GetParam().text);
  EXPECT_EQ(header.kind, GetParam().kind);
  EXPECT_EQ(header.account, GetParam().account);
}

// Blanks around a value and inside its quotes are dropped, the word "register" matches in either
// case, and a leading UTF-8 byte order mark is skipped. A long name is cut to 29 characters, the
// length at which the account list cuts its names too, so the two still match. A register line
// without a name counts as no register, and a second line is not consulted.
INSTANTIATE_TEST_SUITE_P(
    Lines, HeaderTest,
    ::testing::Values(
        HeaderCase{"Register", "\"Gold Card\",\"Register\"\r\n\"Num\",\"Date\"\r\n",
                   Kind::kRegister, "Gold Card"},
        HeaderCase{"RegisterAsTheLastLine", "\"Wallet\",\"Register\"", Kind::kRegister, "Wallet"},
        HeaderCase{"BlanksAroundAndInsideQuotes", "  \" Gold Card \" , \"register\" ,\n",
                   Kind::kRegister, "Gold Card"},
        HeaderCase{"UnquotedValues", "Wallet,Register\r\n", Kind::kRegister, "Wallet"},
        HeaderCase{"CommaInsideQuotes", "\"Smith, J.\",\"Register\"\r\n", Kind::kRegister,
                   "Smith, J."},
        HeaderCase{"NameCutToItsField",
                   "\"An account name of forty characters long\",\"Register\"\r\n", Kind::kRegister,
                   "An account name of forty char"},
        HeaderCase{"ByteOrderMark", "\xEF\xBB\xBF\"Wallet\",\"Register\"\r\n", Kind::kRegister,
                   "Wallet"},
        HeaderCase{"AccountList", "\"Account List\",\"12/31/97\"\r\n\"Name\",\"Number\"\r\n",
                   Kind::kAccountList, ""},
        HeaderCase{"AccountListWithoutDate", "Account List\r\n", Kind::kAccountList, ""},
        HeaderCase{"EmptyName", "\"\",\"Register\"\r\n", Kind::kOther, ""},
        HeaderCase{"RegisterOnTheSecondLine", "\"Notes\"\r\n\"Wallet\",\"Register\"\r\n",
                   Kind::kOther, ""},
        HeaderCase{"Qif", "!Option:AutoSwitch\r\n!Account\r\n", Kind::kOther, ""},
        HeaderCase{"EntryLine", "\"\",\"12/02/97\",\"ATM\",\"\",\"\",\"60.00\",\"60.00\",\r\n",
                   Kind::kOther, ""},
        HeaderCase{"Empty", "", Kind::kOther, ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A table of accounts by name.
class Table {
 public:
  // strncpy writes no terminator when a name fills all kMYMFieldSize - 1 bytes; the field's last
  // byte is left as the vector initialised it.
  explicit Table(const std::vector<std::string>& names) : accounts_(names.size()) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::strncpy(accounts_[i].Account_Name, names[i].c_str(), kMYMFieldSize - 1);
    }
  }
  // Points into the vector, so it is valid only while the Table lives.
  const MYM* data() const { return accounts_.data(); }
  std::uint16_t count() const { return static_cast<std::uint16_t>(accounts_.size()); }

 private:
  std::vector<MYM> accounts_;
};

// The path only labels the file in messages; no file is opened, as the header comes from the text
// given here.
OfferedRegister Offered(const std::string& path, const std::string& first_line) {
  return {path, ParseExportHeader(first_line)};
}

OfferedRegister RegisterOf(const std::string& path, const std::string& account) {
  return Offered(path, "\"" + account + "\",\"Register\"\r\n");
}

// Files and accounts are indices from 0, while the messages number accounts from 1: account 2
// appears as #3. The flags in taken mark accounts that already have a register; the list may be
// shorter than the table, and accounts beyond its end count as free.
struct PlacementCase {
  const char* name;
  std::vector<OfferedRegister> files;
  std::vector<bool> taken;
  std::vector<std::pair<std::size_t, std::uint16_t>> placed;  // file, account
  std::vector<std::pair<std::size_t, std::string>> problems;  // file, message
  std::vector<std::size_t> set_aside;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, EachFileGoesToTheAccountItsHeaderNames) {
  // "Savings" stands here twice, at indices 1 and 3, so that a name can be ambiguous; the expected
  // messages call them #2 and #4.
  const Table table({"Household Checking", "Savings", "Gold Card", "Savings", "Wallet"});
  const PlacementCase& c = GetParam();
  const RegisterPlacement placement = PlaceRegisters(table.data(), table.count(), c.files, c.taken);
  // The results are flattened into pairs, which can be compared with the expected lists and
  // printed on failure. The comparison is by order too: the results must come in the order of the
  // files.
  std::vector<std::pair<std::size_t, std::uint16_t>> placed;
  for (const auto& p : placement.placed) {
    placed.emplace_back(p.file, p.account);
  }
  std::vector<std::pair<std::size_t, std::string>> problems;
  for (const auto& p : placement.problems) {
    problems.emplace_back(p.file, p.why);
  }
  EXPECT_EQ(placed, c.placed);
  EXPECT_EQ(problems, c.problems);
  EXPECT_EQ(placement.set_aside, c.set_aside);
}

// For two registers of one account the earlier file keeps it and the later one is the problem. A
// register whose account is already taken is set aside without a problem: with taken {false,
// false, true}, file 0 for "Gold Card" (index 2) is set aside and file 1 still reaches index 4.
// The accounts offered in a message leave out those taken and those just placed: with 1, 3 and 4
// taken and file 0 placed at 0, only index 2, "Gold Card", remains.
INSTANTIATE_TEST_SUITE_P(
    Files, PlacementTest,
    ::testing::Values(
        PlacementCase{"EveryRegisterFindsItsAccount",
                      {RegisterOf("w.csv", "Wallet"), RegisterOf("h.csv", "Household Checking"),
                       RegisterOf("g.csv", "Gold Card")},
                      {},
                      {{0, 4}, {1, 0}, {2, 2}},
                      {},
                      {}},
        PlacementCase{"NoSuchAccount",
                      {RegisterOf("h.csv", "Household Checking"), RegisterOf("x.csv", "Visa")},
                      {},
                      {{0, 0}},
                      {{1,
                        "'x.csv' is the register of 'Visa', which is no account of the list; the "
                        "accounts without a register: 'Savings', 'Gold Card', 'Savings' and "
                        "'Wallet'"}},
                      {}},
        PlacementCase{"SharedName",
                      {RegisterOf("s.csv", "Savings")},
                      {},
                      {},
                      {{0,
                        "'s.csv' is the register of 'Savings', a name that 2 accounts of the list "
                        "share (#2 and #4)"}},
                      {}},
        PlacementCase{"TwoRegistersForOneAccount",
                      {RegisterOf("g1.csv", "Gold Card"), RegisterOf("g2.csv", "Gold Card")},
                      {},
                      {{0, 2}},
                      {{1, "'g2.csv' and 'g1.csv' are both registers of 'Gold Card' (#3)"}},
                      {}},
        PlacementCase{"NotARegister",
                      {Offered("notes.csv", "Shopping list\r\n"),
                       Offered("a.csv", "\"Account List\",\"12/31/97\"\r\n")},
                      {},
                      {},
                      {{0,
                        "'notes.csv' is not an MYM register: its first line does not name an "
                        "account (\"NAME\",\"Register\")"},
                       {1, "'a.csv' is an account list, not a register"}},
                      {}},
        PlacementCase{"AnAccountGivenOtherwiseWins",
                      {RegisterOf("g.csv", "Gold Card"), RegisterOf("w.csv", "Wallet")},
                      {false, false, true},
                      {{1, 4}},
                      {},
                      {0}},
        PlacementCase{"CandidatesLeaveOutAccountsAlreadyServed",
                      {RegisterOf("h.csv", "Household Checking"), RegisterOf("x.csv", "Cash")},
                      {false, true, false, true, true},
                      {{0, 0}},
                      {{1,
                        "'x.csv' is the register of 'Cash', which is no account of the list; the "
                        "accounts without a register: 'Gold Card'"}},
                      {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The table's count, here 3, is the answer for no account, so a caller must compare with it before
// using the result as an index. It covers a name that is shared, one that is absent, and a header
// that is no register, even when its second value is an account's name.
TEST(AccountNamedByTest, OnlyAnAccountNamedOnce) {
  const Table table({"Savings", "Wallet", "Savings"});
  EXPECT_EQ(AccountNamedBy(ParseExportHeader("\"Wallet\",\"Register\""), table.data(), 3), 1);
  EXPECT_EQ(AccountNamedBy(ParseExportHeader("\"Savings\",\"Register\""), table.data(), 3), 3);
  EXPECT_EQ(AccountNamedBy(ParseExportHeader("\"Visa\",\"Register\""), table.data(), 3), 3);
  EXPECT_EQ(AccountNamedBy(ParseExportHeader("\"Account List\",\"Wallet\""), table.data(), 3), 3);
}

// An empty text means that the header agrees. A first line that is no register header is reported
// as well, not passed over for lack of a name to compare.
TEST(RegisterHeaderMismatchTest, SaysWhenTheHeaderNamesAnotherAccount) {
  const ExportHeader wallet = ParseExportHeader("\"Wallet\",\"Register\"\r\n");
  EXPECT_EQ(RegisterHeaderMismatch(wallet, "Wallet"), "");
  EXPECT_EQ(RegisterHeaderMismatch(wallet, "Gold Card"),
            "its first line names the account 'Wallet', not 'Gold Card', whose register it is "
            "read as");
  EXPECT_NE(RegisterHeaderMismatch(ParseExportHeader("x,y\r\n"), "Gold Card"), "");
}

TEST(ExportHeaderTest, AFileThatCannotBeReadIsAFailureThatNamesIt) {
  const testing::TempDir dir;
  // Nothing is created in the fresh directory, so the path is sure not to exist.
  const std::string missing = (dir.path() / "missing.csv").string();
  ExportHeader header;
  const Status status = ReadExportHeader(missing, &header);
  ASSERT_FALSE(status);
  // Only the part with the path is checked, which leaves the rest of the message free to change.
  EXPECT_NE(status.message.find("cannot read '" + missing + "'"), std::string::npos);
}

}  // namespace
}  // namespace pellucor
