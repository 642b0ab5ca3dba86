// The sample exports, read through the loads that the command line and the desktop program use.
#include <gtest/gtest.h>

#include <string>

#include "mym/mym.h"
#include "mym/test_support.h"

namespace pellucor {
namespace {

using testing::Account;
using testing::AccountOf;
using testing::BlockWatch;
using testing::Category;
using testing::EntriesOf;
using testing::Entry;

// The literals join at compile time, so PELLUCOR_SAMPLES_DIR must be defined as a string literal.
std::string Sample(const char* name) {
  return std::string(PELLUCOR_SAMPLES_DIR "/") + name;
}

// Each test starts with the account list loaded into table_. LoadInto then fills the registers of
// single accounts in that table, and TearDown releases it.
class SamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Status status = LoadAccountList(Sample("accounts.csv").c_str(), &table_, &count_);
    ASSERT_TRUE(status.ok) << status.message;
  }
  // This also runs when the ASSERT in SetUp fails, and after a test that has cleared table_ and
  // count_ itself, so it has to cope with nullptr and 0.
  void TearDown() override { FreeMYMData(table_, count_); }

  // The account index is not checked against count_. A failed load is reported with EXPECT because
  // ASSERT returns without a value and does not compile in a function that returns one.
  std::vector<Entry> LoadInto(std::size_t account, const char* file) {
    const Status status = LoadRegister(Sample(file).c_str(), &table_[account]);
    EXPECT_TRUE(status.ok) << status.message;
    return EntriesOf(table_[account].mymaccount, table_[account].usMYMAcctNum);
  }

  BlockWatch blocks_;
  MYM* table_ = nullptr;
  std::uint16_t count_ = 0;
};

TEST_F(SamplesTest, AccountList) {
  // Fatal on a mismatch, since the lines below index the table up to 5.
  ASSERT_EQ(count_, 6);
  EXPECT_EQ(AccountOf(table_[0]), (Account{"Household Checking", "1234-5678", "*Checking", "1043",
                                           "6", "11/30/97", "2,110.57", "", "2,110.57"}));
  EXPECT_EQ(AccountOf(table_[2]), (Account{"Gold Card", "4000 1234 5678 9010", "*Charge", "", "3",
                                           "12/05/97", "-312.40", "2,500.00", "-312.40"}));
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
  EXPECT_EQ(entries[2].categories,
            (std::vector<Category>{{"1,900.00", "Wages", "I"}, {"-300.00", "Tax", "E"}}));
  // Commas inside quotes do not split values: otherwise " Inc." would land in the status column,
  // and ReadMemoLine, which keeps what follows the last comma outside quotes, would keep only
  // "late fee waived".
  EXPECT_EQ(entries[4].payee, "Landlord, Inc.");
  EXPECT_EQ(entries[4].memo, "December rent, late fee waived");
  EXPECT_EQ(entries[5].categories, (std::vector<Category>{{"100.00", "[Rainy Day Savings]", "T"}}));
  EXPECT_EQ(entries[6].date, "1/2/98");
  EXPECT_EQ(entries[6].categories.size(), 1U) << "the final line end adds no category line";
}

// WalkRegister hands a line on only once the next non-blank one arrives, so the last line depends
// on the call after its loop; entries[2] covers that.
TEST_F(SamplesTest, GoldCardEndsWithoutLineEnd) {
  const std::vector<Entry> entries = LoadInto(2, "gold-card.csv");
  ASSERT_EQ(entries.size(), 3U);
  EXPECT_EQ(entries[1].memo, "Ladder and paint");
  EXPECT_EQ(entries[1].categories,
            (std::vector<Category>{{"250.00", "Home Repair", "E"}, {"38.45", "Supplies", "E"}}));
  EXPECT_EQ(entries[2],
            (Entry{"", "12/10/97", "Payment - Thank You", "", "", "0.00", "-312.40", "", {}}));
}

TEST_F(SamplesTest, WalletAndEverythingReleased) {
  const std::vector<Entry> entries = LoadInto(3, "wallet.csv");
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0].categories, (std::vector<Category>{{"60.00", "[Household Checking]", "T"}}));
  EXPECT_EQ(entries[1].out, "20.00");
  // Accounts 0, 2 and 3 now hold registers, and the single FreeMYMData call below has to release
  // them together with the table.
  LoadInto(0, "household-checking.csv");
  LoadInto(2, "gold-card.csv");
  FreeMYMData(table_, count_);
  // Cleared so that TearDown does not free the same table a second time.
  table_ = nullptr;
  count_ = 0;
  EXPECT_TRUE(blocks_.Balanced());
}

}  // namespace
}  // namespace pellucor
