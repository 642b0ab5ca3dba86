// The journal's plan on its own, without the tools: the names it gives, what it books where the
// records leave it open, which running balances it asserts, and the order the tools read.
#include "journal/plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/check.h"
#include "mym/entry.h"
#include "mym/mym.h"
#include "testing/temp_dir_test.h"

namespace pellucor {
namespace {

// Checks MakeJournalPlan on small exports that are written as CSV text, loaded by the real readers
// and laid out without running hledger, ledger or beancount. AccountLine and Entry build the
// lines, Load writes them to files and fills the fixture's table and origin, and Plan checks that
// table and makes the plan from it. Load has to come before Plan; NameOf and Transactions then
// read the plan left in the fixture. Transactions turns it into one text per transaction, so that
// a single comparison covers dates, order, accounts, amounts and asserted balances.
std::string AccountLine(const std::string& name, const std::string& type, int entries,
                        const std::string& balance) {
  // The thirteen fields follow the header that Load writes. The balance goes under both "Balance"
  // and "Current Balance", so the two agree in these lists.
  return "\"" + name + "\",\"\",\"" + type + "\",\"\",\"\",\"" + std::to_string(entries) +
         "\",\"\",\"\",\"" + balance + "\",\"\",\"\",\"\",\"" + balance + "\",\r\n";
}

// One entry line (number, date, payee, status, payment, deposit, balance) and its category
// lines (amount, name, type).
std::string Entry(const std::string& date, const std::string& out, const std::string& in,
                  const std::string& balance,
                  const std::vector<std::vector<std::string>>& categories = {}) {
  // Number and status stay empty. The caller fills either out or in and passes "" for the other.
  // Without categories an entry is a single line of the file, which the expected line numbers
  // count on.
  std::string text = "\"\",\"" + date + "\",\"Payee\",\"\",\"" + out + "\",\"" + in + "\",\"" +
                     balance + "\",\r\n";
  for (const std::vector<std::string>& category : categories) {
    // The leading comma leaves the first field empty. The indexes are not checked, so a category
    // must hold its amount, name and type, as in {"50.00", "Food", "E"}.
    text += ",\"" + category[0] + "\",\"" + category[1] + "\",\"" + category[2] + "\"\r\n";
  }
  return text;
}

// googletest builds a fresh fixture for every TEST_F, but a loop inside a test reuses the fields:
// Plan lays out a new plan over the old one, and a second Load needs the earlier table freed
// first.
class PlanTest : public testing::TempDirTest {
 protected:
  ~PlanTest() override { FreeMYMData(table_, count_); }

  // Loads the account list and the registers (each: its account's index and its entry lines).
  void Load(const std::vector<std::string>& accounts,
            const std::vector<std::pair<std::size_t, std::string>>& registers) {
    std::string list =
        "\"Account List\",\"12/31/97\"\r\n\"Name\",\"Number\",\"Type\",\"Last Check\",\"Bank\","
        "\"Transactions\",\"Opened\",\"Reconciled\",\"Balance\",\"Rate\",\"Credit Limit\","
        "\"Due\",\"Current Balance\"\r\n";
    for (const std::string& line : accounts) {
      list += line;
    }
    ASSERT_TRUE(LoadAccountList(WriteFile("accounts.csv", list).c_str(), &table_, &count_));
    origin_.account_list.name = "accounts.csv";
    // One origin per account of the list, indexed as table_ is; an account without a register
    // keeps an empty one.
    origin_.registers.resize(count_);
    for (const auto& [account, lines] : registers) {
      // The index counts from zero and the file's number from one: account 0 is read from r1.csv,
      // the name that the expected messages carry.
      const std::string name = "r" + std::to_string(account + 1) + ".csv";
      const std::string text = "\"" + std::string(table_[account].Account_Name) +
                               "\",\"Register\"\r\n\"Num\",\"Date\",\"Payee\",\"Status\","
                               "\"Payment\",\"Deposit\",\"Balance\"\r\n" +
                               lines;
      origin_.registers[account].name = name;
      // The reader notes where the records stand in the file; messages such as "r1.csv:7" depend
      // on it.
      ASSERT_TRUE(LoadRegister(WriteFile(name, text).c_str(), &table_[account],
                               {.lines = &origin_.registers[account].lines}));
    }
  }

  Status Plan(JournalFormat format = JournalFormat::kLedger) {
    // The check is made again for each plan, because its transfer pairing must be that of the
    // table as it is now. The plan keeps pointers to table_ and origin_, so both have to be fields
    // that outlive this call.
    check_ = CheckTable(table_, count_, origin_, nullptr);
    return MakeJournalPlan(table_, count_, check_, origin_, {format, nullptr}, &plan_);
  }

  // The name of the journal account that books label.
  std::string NameOf(const std::string& label) const {
    for (const JournalPlan::Account& account : plan_.accounts) {
      if (account.label == label) {
        return account.name;
      }
    }
    // Cannot pass for an account's name, so a comparison with it fails and shows the label that
    // was looked for.
    return "(none books " + label + ")";
  }

  // The transactions in the journal's order, each as "DAY KIND: ACCOUNT AMOUNT[=BALANCE] ...",
  // the accounts by their names or by what they book.
  enum class Accounts { kNames, kLabels };
  std::vector<std::string> Transactions(Accounts accounts = Accounts::kNames) const {
    std::vector<std::string> shown;
    // Goes by order, the sequence the journal is written in, and not by the position in
    // transactions.
    for (const std::uint32_t t : plan_.order) {
      const JournalPlan::Transaction& transaction = plan_.transactions[t];
      std::string text = IsoDate(transaction.day) + " " +
                         (transaction.kind == JournalPlan::Kind::kOpening   ? "opening"
                          : transaction.kind == JournalPlan::Kind::kClosing ? "closing"
                                                                            : "entries") +
                         ":";
      // The iterator makes each Posting from its slot and returns it by value; the reference keeps
      // that temporary alive for one turn of the loop.
      for (const JournalPlan::Posting& posting : plan_.PostingsOf(transaction)) {
        const JournalPlan::Account& account = plan_.accounts[posting.account];
        text += " ";
        text += accounts == Accounts::kNames ? account.name : account.label;
        text += " " + std::to_string(posting.amount);
        // The balance is shown just for an asserting posting, so an expected text without "=" also
        // checks that nothing is asserted there.
        if (posting.asserted) {
          text += "=" + std::to_string(plan_.AssertedBalance(posting));
        }
      }
      shown.push_back(text);
    }
    return shown;
  }

  MYM* table_ = nullptr;
  std::uint16_t count_ = 0;
  TableOrigin origin_;
  TableCheck check_;
  JournalPlan plan_;
};

TEST_F(PlanTest, AccountsAreNamedInEachFormatAndNoTwoAlike) {
  // "Box:Cash; old" and "Box-Cash, old" become the same name once the colon and semicolon are
  // replaced, so the second gets a 2. The blank name becomes "unnamed", the type "Brokerage" is
  // booked under bank, and "*charge" counts as a credit card in lower case too.
  Load({AccountLine("Household Checking", "*Checking", 0, "0.00"),
        AccountLine("Gold Card", "*charge", 0, "0.00"),
        AccountLine("Box:Cash; old", "*Cash", 0, "0.00"),
        AccountLine("Box-Cash, old", "*Cash", 0, "0.00"),
        AccountLine("401k plan", "*IRA/Keogh/401K", 0, "0.00"),
        AccountLine("  ", "Noncash", 0, "0.00"), AccountLine("Odd", "Brokerage", 0, "0.00")},
       {{0, Entry("1/2/98", "10.00", "", "-10.00", {{"10.00", "Auto:Fuel", "E"}}) +
                Entry("1/3/98", "", "5.00", "-5.00", {{"5.00", "Gift", "I"}})}});
  const struct {
    JournalFormat format;
    std::vector<std::string> names;  // the list's accounts, then the categories
  } cases[] = {
      {JournalFormat::kLedger,
       {"assets:bank:Household Checking", "liabilities:credit-card:Gold Card",
        "assets:cash:Box-Cash, old", "assets:cash:Box-Cash, old 2", "assets:retirement:401k plan",
        "assets:other:unnamed", "assets:bank:Odd", "expenses:Auto:Fuel", "income:Gift"}},
      {JournalFormat::kBeancount,
       {"Assets:Bank:Household-Checking", "Liabilities:Credit-Card:Gold-Card",
        "Assets:Cash:Box-Cash-old", "Assets:Cash:Box-Cash-old-2", "Assets:Retirement:401k-plan",
        "Assets:Other:Unnamed", "Assets:Bank:Odd", "Expenses:Auto:Fuel", "Income:Gift"}},
  };
  for (const auto& c : cases) {
    // The same table is planned in both formats; only the names differ between them, not the
    // labels.
    ASSERT_TRUE(Plan(c.format)) << "format " << static_cast<int>(c.format);
    for (std::size_t i = 0; i < count_; ++i) {
      EXPECT_EQ(plan_.accounts[i].name, c.names[i]) << "account " << i;
      EXPECT_EQ(plan_.accounts[i].label, table_[i].Account_Name) << "account " << i;
    }
    // The list has seven accounts, so names[7] and names[8] are the two categories. The colon in
    // "Auto:Fuel" stays as a level of the name, unlike the one in "Box:Cash".
    EXPECT_EQ(NameOf("category Auto:Fuel"), c.names[count_]);
    EXPECT_EQ(NameOf("category Gift"), c.names[count_ + 1]);
  }
}

TEST_F(PlanTest, WhatTheRecordsLeaveOpenIsBookedSoThatMymsFiguresHold) {
  Load({AccountLine("Bank", "*Checking", 6, "345.00"), AccountLine("Purse", "*Cash", 1, "50.00"),
        AccountLine("Card", "*Charge", 0, "-40.00"), AccountLine("Car", "Noncash", 0, "900.00")},
       {{0, Entry("2/1/98", "", "500.00", "600.00", {{"500.00", "Wages", "I"}}) +
                Entry("2/2/98", "50.00", "", "550.00", {{"50.00", "[Purse]", "T"}}) +
                Entry("2/3/98", "25.00", "", "525.00", {{"25.00", "[Nowhere]", "T"}}) +
                Entry("2/4/98", "80.00", "", "445.00",
                      {{"50.00", "Food", "E"}, {"20.00", "Drink", "E"}}) +
                Entry("2/5/98", "60.00", "", "385.00", {{"60.00", "[Card]", "T"}}) +
                Entry("2/6/98", "40.00", "", "345.00", {{"40.00", "[Bank]", "T"}})},
        {1, Entry("2/2/98", "", "50.00", "50.00", {{"50.00", "[Bank]", "T"}})}});
  ASSERT_TRUE(Plan());
  const std::string bank = "assets:bank:Bank";
  const std::string suspense = NameOf("what MYM's registers do not say how to book");
  const std::string openings = NameOf("opening balances");
  EXPECT_EQ(suspense, "equity:suspense");
  EXPECT_EQ(openings, "equity:opening-balances");
  // The register starts at 100.00; the card has no register and gets 60.00 from the bank; the
  // car has none either. The paired transfer is one transaction; the one to no account of the
  // list, the one to the bank itself and the split's 10.00 go against suspense and openings.
  const std::vector<std::string> expected = {
      "1998-02-01 opening: assets:bank:Bank 10000 equity:opening-balances -10000",
      "1998-02-01 opening: liabilities:credit-card:Card -10000 equity:opening-balances 10000",
      "1998-02-01 opening: assets:other:Car 90000 equity:opening-balances -90000",
      "1998-02-01 entries: assets:bank:Bank 50000=60000 income:Wages -50000",
      "1998-02-02 entries: assets:bank:Bank -5000=55000 assets:cash:Purse 5000=5000",
      "1998-02-03 entries: assets:bank:Bank -2500=52500 equity:suspense 2500",
      ("1998-02-04 entries: assets:bank:Bank -8000=44500 expenses:Food 5000 expenses:Drink 2000 "
       "equity:suspense 1000"),
      "1998-02-05 entries: assets:bank:Bank -6000=38500 liabilities:credit-card:Card 6000",
      "1998-02-06 entries: assets:bank:Bank -4000=34500 equity:opening-balances 4000",
      ("1998-02-06 closing: assets:bank:Bank 0=34500 assets:cash:Purse 0=5000 "
       "liabilities:credit-card:Card 0=-4000 assets:other:Car 0=90000"),
  };
  EXPECT_EQ(Transactions(), expected);
  // Double entry: whatever was booked against suspense or the opening balances must bring the sum
  // back to zero. For the split that is -8000 + 5000 + 2000 + 1000.
  for (const JournalPlan::Transaction& transaction : plan_.transactions) {
    std::int64_t sum = 0;
    for (const JournalPlan::Posting& posting : plan_.PostingsOf(transaction)) {
      sum += posting.amount;
    }
    EXPECT_EQ(sum, 0) << "a transaction of " << IsoDate(transaction.day) << " does not balance";
  }
  // Bank opens at 600.00 - 500.00 = 100.00. Purse starts at 50.00 - 50.00 = 0, so nothing is
  // booked for it. Card needs -40.00 - 60.00 = -100.00, since the bank's transfer brings it 60.00.
  EXPECT_EQ(plan_.bookings[0].opening, 10000);
  EXPECT_EQ(plan_.bookings[1].opening, std::nullopt);
  EXPECT_EQ(plan_.bookings[2].opening, -10000);
  EXPECT_EQ(plan_.bookings[3].opening, 90000);
  EXPECT_EQ(plan_.bookings[2].closing, -4000);
  EXPECT_EQ(plan_.bookings[0].stated, 6U);
  EXPECT_EQ(plan_.bookings[0].unasserted, 0U);
  // Each choice is said once, where it is made, with the place it comes from.
  const std::vector<std::string> said = {
      "Bank's transfer of 25.00 to [Nowhere] on 1998-02-03 (r1.csv:7) names no account",
      "the splits of r1.csv:9 add up to -70.00, its amount is -80.00: the difference of 10.00",
      "Bank's transfer of 40.00 to [Bank] on 1998-02-06 (r1.csv:14) names its own account",
      ("Bank's register does not start at zero: its first entry's balance 600.00 less its "
       "amount 500.00 is 100.00"),
      ("Card has no register: its balance of -40.00 in MYM's list is booked as an opening "
       "balance of -100.00 (with the transfers of 60.00 that the registers make to it)"),
      "Car has no register: its balance of 900.00 in MYM's list is booked as an opening balance",
  };
  // Has to stop the test on a mismatch, because the loop below indexes choices by the expected
  // count.
  ASSERT_EQ(plan_.choices.size(), said.size());
  for (std::size_t n = 0; n < said.size(); ++n) {
    // rfind from position 0 tests for a prefix, so the wording after the quoted part is left open.
    EXPECT_EQ(plan_.choices[n].rfind(said[n], 0), 0U) << plan_.choices[n];
  }
  EXPECT_TRUE(plan_.header_notes.empty());
  // Indexes into choices, by account. The choices for entries come first and those for openings
  // follow in account order, so Bank's opening is number 3, after its three entries.
  const std::vector<std::vector<std::size_t>> about = {{0, 1, 2, 3}, {}, {4}, {5}};
  for (std::size_t i = 0; i < count_; ++i) {
    EXPECT_EQ(plan_.bookings[i].choices, about[i]) << plan_.bookings[i].name;
  }
}

TEST_F(PlanTest, RunningBalancesThatTheToolsOrderCannotGiveAreNotAsserted) {
  // The second entry is dated before the first: the tools take it first, where MYM's running
  // balance after it is not the one their order gives; the third follows both again.
  Load({AccountLine("Bank", "*Checking", 3, "70.00")},
       {{0, Entry("3/2/98", "", "100.00", "100.00", {{"100.00", "Wages", "I"}}) +
                Entry("3/1/98", "20.00", "", "80.00", {{"20.00", "Food", "E"}}) +
                Entry("3/2/98", "10.00", "", "70.00", {{"10.00", "Food", "E"}})}});
  for (const JournalFormat format : {JournalFormat::kLedger, JournalFormat::kBeancount}) {
    ASSERT_TRUE(Plan(format));
    const std::vector<std::string> expected = {
        "1998-03-01 entries: Bank -2000 category Food 2000",
        "1998-03-02 entries: Bank 10000 category Wages -10000",
        "1998-03-02 entries: Bank -1000=7000 category Food 1000",
        "1998-03-02 closing: Bank 0=7000",
    };
    EXPECT_EQ(Transactions(Accounts::kLabels), expected);
    EXPECT_EQ(plan_.bookings[0].stated, 3U);
    // By date the account stands at -20.00, 80.00 and 70.00, where MYM states 80.00, 100.00 and
    // 70.00 for the same entries. Only the last agrees, so two of the three go unasserted.
    EXPECT_EQ(plan_.bookings[0].unasserted, 2U);
    // Exactly one note on the second format as well: the plan made first must leave nothing behind
    // in plan_.
    ASSERT_EQ(plan_.header_notes.size(), 1U);
    EXPECT_EQ(plan_.header_notes[0].rfind("2 of Bank's running balances are not asserted", 0), 0U)
        << plan_.header_notes[0];
    // The note concerns the register and no single transaction, so the one choice made is also a
    // header note.
    EXPECT_EQ(plan_.choices, plan_.header_notes);
    EXPECT_EQ(plan_.bookings[0].choices, std::vector<std::size_t>{0});
  }
}

// Amounts of category lines on either side of 32 bits (which a posting's slot holds itself) are
// booked exactly, and so are the entries' own postings.
TEST_F(PlanTest, AmountsBeyondThirtyTwoBitsAreBookedExactly) {
  // In hundredths, 21,474,836.48 is 2^31: as income it is booked as -2147483648, the lowest value
  // 32 bits hold, but as an expense it is one too many and would change its sign if cut. The
  // entries' own amounts, 4294967295 and -4294967297, would both read -1 when cut to 32 bits.
  Load({AccountLine("Bank", "*Checking", 3, "-0.01")},
       {{0, Entry("1/1/98", "", "42,949,672.95", "42,949,672.95",
                  {{"21,474,836.48", "Wages", "I"}, {"21,474,836.47", "Wages", "I"}}) +
                Entry("1/2/98", "42,949,672.97", "", "-0.02",
                      {{"21,474,836.48", "Food", "E"}, {"21,474,836.49", "Food", "E"}}) +
                Entry("1/3/98", "", "0.01", "-0.01",
                      {{"21,474,836.50", "Wages", "I"}, {"-21,474,836.49", "Wages", "I"}})}});
  ASSERT_TRUE(Plan());
  const std::vector<std::string> expected = {
      ("1998-01-01 entries: Bank 4294967295=4294967295 category Wages -2147483648 "
       "category Wages -2147483647"),
      ("1998-01-02 entries: Bank -4294967297=-2 category Food 2147483648 "
       "category Food 2147483649"),
      ("1998-01-03 entries: Bank 1=-1 category Wages -2147483650 "
       "category Wages 2147483649"),
      "1998-01-03 closing: Bank 0=-1",
  };
  EXPECT_EQ(Transactions(Accounts::kLabels), expected);
}

TEST_F(PlanTest, ARecordTheJournalCannotHoldFailsAtItsLine) {
  const struct {
    std::string entries;
    std::string message;
  } cases[] = {
      {Entry("2/30/98", "1.00", "", "-1.00"),
       "r1.csv:3: cannot write the journal: account \"Bank\", entry of 2/30/98 to \"Payee\": the "
       "date \"2/30/98\" is no day (month/day/year) that a journal can hold"},
      {Entry("1/1/98", "", "1.00", "1.00") + Entry("1/2/98", "1000000000000000.00", "", "1.00"),
       "r1.csv:4: cannot write the journal: account \"Bank\", entry of 1/2/98 to \"Payee\": the "
       "payment \"1000000000000000.00\" is too large to be written exactly (10^15 or more)"},
      {Entry("1/1/98", "", "999999999999999.00", "999999999999999.00") +
           Entry("1/2/98", "", "999999999999999.00", "1.00"),
       "r1.csv:4: cannot write the journal: account \"Bank\", entry of 1/2/98 to \"Payee\": the "
       "running balance after it, 10^15 or more, is too large to be written exactly "
       "(10^15 or more)"},
  };
  for (const auto& c : cases) {
    // Load overwrites the table's pointer, so the previous case's table is freed first, while
    // count_ still belongs to it. The destructor then frees just the last one.
    FreeMYMData(table_, count_);
    table_ = nullptr;
    // Drops the names and lines recorded for the previous case, so that the message can only quote
    // the file loaded now.
    origin_ = TableOrigin();
    Load({AccountLine("Bank", "*Checking", 2, "0.00")}, {{0, c.entries}});
    const Status status = Plan();
    EXPECT_FALSE(status);
    EXPECT_EQ(status.message, c.message);
    // A failure leaves no partial plan, even where the first entry was fit to be booked, as in the
    // second and third cases.
    EXPECT_TRUE(plan_.entries.empty() && plan_.transactions.empty());
  }
}

}  // namespace
}  // namespace pellucor
