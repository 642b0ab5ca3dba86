// The sample exports, read through the loads that the command line and the desktop program use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mym/mym.h"
#include "mym/tests/test_support.h"

namespace pellucor {
namespace {

using testing::Account;
using testing::AccountOf;
using testing::BlockWatch;
using testing::Category;
using testing::EntriesOf;
using testing::Entry;

// The macro has to expand to a string literal, since it is joined to "/" by literal concatenation
// at compile time.
std::string Sample(const char* name) {
  return std::string(PELLUCOR_SAMPLES_DIR "/") + name;
}

// Loads the account list afresh for each test, as GoogleTest builds a new fixture object every
// time. Registers loaded later hang on the rows of table_ and are released together with it.
class SamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Status status = LoadAccountList(Sample("accounts.csv").c_str(), &table_, &count_);
    ASSERT_TRUE(status.ok) << status.message;
  }
  // Runs even when the ASSERT in SetUp fails, so table_ and count_ need their initial null and 0.
  // A test that frees the table itself must set them back to these values.
  void TearDown() override { FreeMYMData(table_, count_); }

  // The row keeps ownership of the register, while the caller gets entries to compare. The index
  // is not checked against count_, so it must name an existing row.
  std::vector<Entry> LoadInto(std::size_t account, const char* file) {
    const Status status = LoadRegister(Sample(file).c_str(), &table_[account]);
    EXPECT_TRUE(status.ok) << status.message;
    return EntriesOf(table_[account].mymaccount, table_[account].usMYMAcctNum);
  }

  // A member rather than a local, so it is constructed before SetUp runs and the account table
  // falls within what it watches.
  BlockWatch blocks_;
  MYM* table_ = nullptr;
  std::uint16_t count_ = 0;
};

TEST_F(SamplesTest, AccountList) {
  ASSERT_EQ(count_, 6);
  EXPECT_EQ(AccountOf(table_[0]), (Account{"Household Checking", "1234-5678", "*Checking", "1043",
                                           "6", "11/30/97", "2,110.57", "", "2,110.57"}));
  EXPECT_EQ(AccountOf(table_[2]), (Account{"Gold Card", "4000 1234 5678 9010", "*Charge", "", "3",
                                           "12/05/97", "-312.40", "2,500.00", "-312.40"}));
  // The leading asterisk stays part of the type, and amounts stay text with their thousands
  // commas; nothing is converted to a number.
  EXPECT_STREQ(table_[4].Type, "*IRA/Keogh/401K");
  EXPECT_STREQ(table_[5].Account_Name, "House");
  EXPECT_STREQ(table_[5].Cur_Bal, "120,000.00");
}

TEST_F(SamplesTest, HouseholdChecking) {
  const std::vector<Entry> entries = LoadInto(0, "household-checking.csv");
  ASSERT_EQ(entries.size(), 7U);
  EXPECT_EQ(entries[0],
            (Entry{"", "12/01/97", "Opening Balance", "R", "", "2,000.00", "2,000.00", "", {}}));
  // The memo below the category line, right before the next entry line, is kept.
  EXPECT_EQ(entries[1], (Entry{"1041",
                               "12/03/97",
                               "Grocer",
                               "R",
                               "45.20",
                               "",
                               "1,954.80",
                               "Weekly shopping",
                               {{"45.20", "Food", "E"}}}));
  // Two category lines of one transaction stay separate, in file order and with their signs, and
  // are not netted to 1,600.00.
  EXPECT_EQ(entries[2].categories,
            (std::vector<Category>{{"1,900.00", "Wages", "I"}, {"-300.00", "Tax", "E"}}));
  EXPECT_EQ(entries[4].payee, "Landlord, Inc.");
  EXPECT_EQ(entries[4].memo, "December rent, late fee waived");
  // The square brackets are kept as part of the category name.
  EXPECT_EQ(entries[5].categories, (std::vector<Category>{{"100.00", "[Rainy Day Savings]", "T"}}));
  EXPECT_EQ(entries[6].date, "1/2/98");
  EXPECT_EQ(entries[6].categories.size(), 1U) << "the final line end adds no category line";
}

TEST_F(SamplesTest, GoldCardEndsWithoutLineEnd) {
  const std::vector<Entry> entries = LoadInto(2, "gold-card.csv");
  ASSERT_EQ(entries.size(), 3U);
  EXPECT_EQ(entries[1].memo, "Ladder and paint");
  EXPECT_EQ(entries[1].categories,
            (std::vector<Category>{{"250.00", "Home Repair", "E"}, {"38.45", "Supplies", "E"}}));
  // The file's last entry has neither memo nor category lines. An empty amount column stays empty
  // and is not the same as "0.00" in the next one.
  EXPECT_EQ(entries[2],
            (Entry{"", "12/10/97", "Payment - Thank You", "", "", "0.00", "-312.40", "", {}}));
}

TEST_F(SamplesTest, WalletAndEverythingReleased) {
  const std::vector<Entry> entries = LoadInto(3, "wallet.csv");
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0].categories, (std::vector<Category>{{"60.00", "[Household Checking]", "T"}}));
  EXPECT_EQ(entries[1].out, "20.00");
  // Together with the wallet, three rows now own a register, so the single free below must release
  // these as well as the table for the blocks to balance.
  LoadInto(0, "household-checking.csv");
  LoadInto(2, "gold-card.csv");
  FreeMYMData(table_, count_);
  // TearDown still calls FreeMYMData afterwards; without the reset it would release the same table
  // twice.
  table_ = nullptr;
  count_ = 0;
  EXPECT_TRUE(blocks_.Balanced());
}

// The samples with their CR LF line ends replaced by LF or by CR alone, and with a UTF-8
// byte-order mark in front, load exactly as they are.
class SampleVariantsTest : public testing::TempDirTest {
 protected:
  // The string is given its full size before the read. Binary mode matters because text mode on
  // Windows would turn CR LF into LF, and the variants would then have nothing to replace.
  static std::string Contents(const char* name) {
    std::string contents(std::filesystem::file_size(Sample(name)), '\0');
    std::ifstream(Sample(name), std::ios::binary)
        .read(contents.data(), static_cast<std::streamsize>(contents.size()));
    return contents;
  }

  // Only CR LF pairs are replaced; a lone CR or LF is copied through. With "\n", "1,\r\n2,"
  // becomes "1,\n2,".
  static std::string Replaced(std::string text, const std::string& line_end) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
      // compare shortens the range at the end of the text, so the last character is compared alone
      // and never matches the pair. On a match the extra step skips the LF.
      if (text.compare(at, 2, "\r\n") == 0) {
        out += line_end;
        ++at;
      } else {
        out += text[at];
      }
    }
    return out;
  }

  // The three file names are the same on each call, so a caller should be done with one sample's
  // paths before it asks for the next sample's.
  std::vector<std::string> Variants(const char* name) const {
    const std::string original = Contents(name);
    return {WriteFile("lf.csv", Replaced(original, "\n")),
            WriteFile("cr.csv", Replaced(original, "\r")),
            WriteFile("bom.csv", "\xEF\xBB\xBF" + original)};
  }
};

TEST_F(SampleVariantsTest, AccountListReadsTheSame) {
  MYM* expected = nullptr;
  std::uint16_t expected_count = 0;
  ASSERT_TRUE(LoadAccountList(Sample("accounts.csv").c_str(), &expected, &expected_count).ok);
  for (const std::string& path : Variants("accounts.csv")) {
    MYM* table = nullptr;
    std::uint16_t count = 0;
    const Status status = LoadAccountList(path.c_str(), &table, &count);
    ASSERT_TRUE(status.ok) << status.message;
    // Stops here on a mismatch, because the loop below indexes both tables with this one count.
    ASSERT_EQ(count, expected_count) << path;
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(AccountOf(table[i]), AccountOf(expected[i])) << path;
    }
    FreeMYMData(table, count);
  }
  FreeMYMData(expected, expected_count);
}

TEST_F(SampleVariantsTest, RegistersReadTheSame) {
  for (const char* name : {"household-checking.csv", "gold-card.csv", "wallet.csv"}) {
    // A single zeroed row on the stack is enough to hold a register. Only the register is
    // obtained, so it is given back with ReleaseRegister and not with FreeMYMData, which takes a
    // whole table.
    MYM expected{};
    ASSERT_TRUE(LoadRegister(Sample(name).c_str(), &expected).ok);
    // Two empty registers would compare equal, so this makes sure that there is something to
    // compare.
    ASSERT_GT(expected.usMYMAcctNum, 0);
    for (const std::string& path : Variants(name)) {
      MYM account{};
      const Status status = LoadRegister(path.c_str(), &account);
      ASSERT_TRUE(status.ok) << status.message;
      EXPECT_EQ(EntriesOf(account.mymaccount, account.usMYMAcctNum),
                EntriesOf(expected.mymaccount, expected.usMYMAcctNum))
          << name << " as " << path;
      testing::ReleaseRegister(account.mymaccount, account.usMYMAcctNum);
    }
    testing::ReleaseRegister(expected.mymaccount, expected.usMYMAcctNum);
  }
}

}  // namespace
}  // namespace pellucor
