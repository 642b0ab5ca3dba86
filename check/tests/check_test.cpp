/*
 * Runs the table check on small account lists and registers and compares its findings and
 * summaries word for word with the expected text. Text builders make the CSV lines, and the
 * fixture writes them to a temporary directory, loads them, runs the check, renders the results
 * and frees the table. Line numbers travel from the loaders through a TableOrigin into the
 * findings, so an expected text such as "bank.csv:4" depends on how many lines the builders put
 * before that entry. Two tests load their tables themselves, one from the sample files and one to
 * compare the two forms of the check.
 */
#include "check/check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testing/files.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

// An account line of the list: name, type, transactions, balance and current balance in their
// columns (1, 3, 6, 9 and 13).
std::string Account(const std::string& name, const std::string& transactions,
                    const std::string& balance, const std::string& current_balance,
                    const std::string& type = "*Checking") {
  // Every field is quoted, so an amount such as 1,954.93 stays in one column despite its comma.
  // Blank transactions or balances mean the list states no such figure, and the check then has
  // nothing to compare it with.
  return "\"" + name + "\",\"1\",\"" + type + "\",\"\",\"\",\"" + transactions + "\",\"\",\"\",\"" +
         balance + "\",\"\",\"\",\"\",\"" + current_balance + "\",\r\n";
}

// An entry line of a register.
std::string Entry(const std::string& date, const std::string& payment, const std::string& deposit,
                  const std::string& balance) {
  // Payment and deposit are both written without a sign; the column decides it. A payment of 45.20
  // lowers the balance and a deposit of 45.20 raises it. A blank balance is not compared with the
  // running sum.
  return "\"\",\"" + date + "\",\"Payee\",\"\",\"" + payment + "\",\"" + deposit + "\",\"" +
         balance + "\",\r\n";
}

// A category line belongs to the entry above it and is not counted as an entry, though it takes up
// a line number. Its amount is written unsigned even under a payment. A name in square brackets,
// such as "[B]", makes the line a transfer with that account.
std::string Category(const std::string& amount, const std::string& name) {
  return ",\"" + amount + "\",\"" + name + "\",\"E\"\r\n";
}

constexpr const char* kHeaders = "H1\r\nH2\r\n";

// What a test may look at once the table is gone: the texts are rendered before Check frees the
// table, and the check result is kept for its figures, verdicts and transfer links.
struct Outcome {
  std::vector<std::string> findings;   // FindingLine of each
  std::vector<std::string> summaries;  // SummaryLine of each account
  TableCheck check;
};

class CheckTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running. With an empty path, Write would build
  // relative names and put its files into the working directory.
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  // Tests that run several cases write the same names again, so a later write has to replace the
  // earlier text completely.
  std::string Write(const std::string& name, const std::string& text) const {
    testing::WriteFile(dir_.path() / name, text);
    return dir_ / name;
  }

  // Loads the list and the registers (account index, file name, lines after the headers) as the
  // fronts do, and checks the table.
  Outcome Check(const std::string& accounts,
                const std::vector<std::pair<std::size_t, std::pair<std::string, std::string>>>&
                    registers = {}) {
    TableOrigin origin;
    // The bare file name is given here, not the path, so the findings read "accounts.csv:3"
    // wherever the temporary directory lies.
    origin.account_list.name = "accounts.csv";
    MYM* table = nullptr;
    std::uint16_t count = 0;
    const Status loaded = LoadAccountList(Write("accounts.csv", kHeaders + accounts).c_str(),
                                          &table, &count, {.lines = &origin.account_list.lines});
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns an Outcome.
    EXPECT_TRUE(loaded.ok) << loaded.message;
    // The registers run parallel to the accounts, so registers[2] belongs to table[2]. The size is
    // set before the loop because the loader is handed a pointer into an element, which a later
    // resize could invalidate. An account that gets no file keeps its blank origin.
    origin.registers.resize(count);
    for (const auto& [index, file] : registers) {
      origin.registers[index].name = file.first;
      const Status status = LoadRegister(Write(file.first, kHeaders + file.second).c_str(),
                                         &table[index], {.lines = &origin.registers[index].lines});
      EXPECT_TRUE(status.ok) << status.message;
    }
    Findings findings;
    Outcome outcome;
    outcome.check = CheckTable(table, count, origin, &findings);
    // The findings are kept in the order the check gives them, and the tests compare whole
    // vectors, so a change in the order of reporting fails them as a change in wording does.
    for (const Finding& finding : findings) {
      EXPECT_EQ(finding.kind, FindingKind::kCheck);
      outcome.findings.push_back(FindingLine(finding));
    }
    for (const AccountCheck& account : outcome.check.accounts) {
      outcome.summaries.push_back(SummaryLine(account));
    }
    // Must come after the check and the rendering above, which work on the loaded table.
    FreeMYMData(table, count);
    return outcome;
  }

  testing::TempDir dir_;
};

using Lines = std::vector<std::string>;

TEST_F(CheckTest, SamplesNameTheWalletTransferThatHouseholdCheckingDoesNotHold) {
  TableOrigin origin;
  const fs::path samples = PELLUCOR_SAMPLES_DIR;
  origin.account_list.name = "accounts.csv";
  MYM* table = nullptr;
  std::uint16_t count = 0;
  ASSERT_TRUE(LoadAccountList((samples / "accounts.csv").c_str(), &table, &count,
                              {.lines = &origin.account_list.lines})
                  .ok);
  origin.registers.resize(count);
  for (const auto& [index, name] : std::vector<std::pair<std::size_t, std::string>>{
           {0, "household-checking.csv"}, {2, "gold-card.csv"}, {3, "wallet.csv"}}) {
    origin.registers[index].name = name;
    ASSERT_TRUE(LoadRegister((samples / name).c_str(), &table[index],
                             {.lines = &origin.registers[index].lines})
                    .ok);
  }
  Findings findings;
  const TableCheck check = CheckTable(table, count, origin, &findings);
  Lines lines;
  for (const Finding& finding : findings) {
    lines.push_back(FindingLine(finding));
  }
  EXPECT_EQ(lines,
            (Lines{
                "accounts.csv:3: Household Checking: the register holds 7 entries; the list says 6",
                ("household-checking.csv:15: the transfer of -100.00 to [Rainy Day Savings]: "
                 "that account has no register, so finance programs will create its side alone"),
                ("wallet.csv:3: the transfer of 60.00 from [Household Checking] on 12/02/97 is "
                 "not in the register of Household Checking (no -60.00 naming [Wallet] that "
                 "day); finance programs will create that side, and Household Checking will "
                 "differ from MYM's balance by -60.00"),
                ("accounts.csv:4: Rainy Day Savings: no register: its 2 entries and its balance "
                 "of 5,000.00 will not arrive (the QIF carries no opening balance for it)"),
                ("accounts.csv:7: Retirement 401K: no register: its balance of 18,250.00 will "
                 "not arrive (the QIF carries no opening balance for it)"),
                ("accounts.csv:8: House: no register: its balance of 120,000.00 will not arrive "
                 "(the QIF carries no opening balance for it)"),
            }));
  Lines summaries;
  for (const AccountCheck& account : check.accounts) {
    summaries.push_back(SummaryLine(account));
  }
  // A summary gives one reason even where several findings touch the account. Household Checking
  // holds 7 entries against a listed 6, but its summary tells the missing transfer, because that
  // changes the balance that arrives.
  EXPECT_EQ(
      summaries,
      (Lines{
          ("Household Checking: 7 entries, balance 2,110.57; finance programs will show "
           "2,050.57: they add the other side of Wallet's transfer of 60.00 on 12/02/97 "
           "(wallet.csv:3), which this register does not hold"),
          ("Rainy Day Savings: no register; its 2 entries and its balance of 5,000.00 will not "
           "arrive (the QIF carries no opening balance for it)"),
          "Gold Card: 3 entries, balance -312.40 agrees with MYM",
          "Wallet: 2 entries, balance 40.00 agrees with MYM",
          ("Retirement 401K: no register; its balance of 18,250.00 will not arrive (the QIF "
           "carries no opening balance for it)"),
          ("House: no register; its balance of 120,000.00 will not arrive (the QIF carries no "
           "opening balance for it)"),
      }));
  // Gold Card and Wallet. Wallet counts although its transfer has no other side, since the missing
  // side changes Household Checking and not Wallet.
  EXPECT_EQ(check.Agreeing(), 2U);
  const AccountCheck& household = check.accounts[0];
  // Deposits 3,600.00 less payments 1,489.43 give the computed 2,110.57, which equals the list's
  // balance. The side that will be added for Wallet's 60.00 is -60.00, so 2,050.57 arrives.
  EXPECT_EQ(household.payments, Decimal::Read("1489.43"));
  EXPECT_EQ(household.deposits, Decimal::Read("3600"));
  EXPECT_EQ(household.computed, Decimal::Read("2110.57"));
  EXPECT_EQ(household.arriving, Decimal::Read("2050.57"));
  EXPECT_EQ(household.balance, Decimal::Read("2110.57"));
  EXPECT_EQ(household.listed_entries, 6U);
  FreeMYMData(table, count);
}

TEST_F(CheckTest, CountsEntriesAndReadsAmountsAsTheyAreWritten) {
  // The amounts run 2,000.00 - 45.20 + 0.13 = 1,954.93; adding 0.125 unrounded would give
  // 1,954.925 and disagree with the stated balance. The last entry has neither amount nor balance
  // and still counts, which makes 4 entries against the listed 3.
  const Outcome outcome = Check(
      Account("Bank", "3", "1,954.93", "1,954.93"),
      {{0,
        {"bank.csv", Entry("1/1/98", "", "2,000.00", "2,000.00") +
                         Entry("1/2/98", "45.20", "", "1,954.80") + Category("45.20", "Food") +
                         // Rounded as written: 0.125 arrives as 0.13.
                         Entry("1/3/98", "", "0.125", "1,954.93") + Entry("1/4/98", "", "", "")}}});
  EXPECT_EQ(outcome.findings, Lines{"accounts.csv:3: Bank: the register holds 4 entries; the list "
                                    "says 3"});
  EXPECT_EQ(outcome.summaries,
            Lines{"Bank: 4 entries, balance 1,954.93; MYM's list says 3 entries"});

  // Figures are compared by value, so a deposit written "5" agrees with the balance "5.00", and
  // the blank current balance is passed over.
  const Outcome agreeing = Check(Account("Bank", "1", "5.00", ""),
                                 {{0, {"bank.csv", Entry("1/1/98", "", "5", "5.00")}}});
  EXPECT_EQ(agreeing.findings, Lines{});
  EXPECT_EQ(agreeing.summaries, Lines{"Bank: 1 entry, balance 5.00 agrees with MYM"});
  EXPECT_EQ(agreeing.check.accounts[0].verdict, Verdict::kAgrees);
}

TEST_F(CheckTest, RunningBalanceNamesTheFirstEntryThatDisagreesWithBothFigures) {
  const Outcome outcome = Check(
      Account("Bank", "4", "80.00", "80.00"),
      {{0,
        {"bank.csv", Entry("1/1/98", "", "100", "100.00") +
                         Entry("1/2/98", "10", "", "95.00") +  // line 4: 90.00 by the amounts
                         "\"a memo line\"\r\n" + Entry("1/3/98", "5", "", "80.00") +  // line 6
                         Entry("1/4/98", "5", "", "80.00")}}});
  EXPECT_EQ(outcome.findings,
            (Lines{"bank.csv:4: the balance after this entry is 90.00 by the amounts; the "
                   "register says 95.00"}));
  EXPECT_EQ(outcome.summaries,
            Lines{"Bank: 4 entries, balance 80.00; after the entry on line 4 the amounts give "
                  "90.00, the register 95.00"});
}

TEST_F(CheckTest, ARegisterThatDoesNotStartAtZeroStartsFromItsFirstBalanceLessItsAmount) {
  // The start is worked back from the first entry: 1,090.00 less -10.00 is 1,100.00. From there
  // the entries reach 1,040.00, as the list says, so the start is the sole finding.
  const Outcome outcome = Check(Account("Bank", "2", "1,040.00", "1,040.00"),
                                {{0,
                                  {"bank.csv", Entry("1/1/98", "10", "", "1,090.00") +
                                                   Entry("1/2/98", "50", "", "1,040.00")}}});
  EXPECT_EQ(outcome.findings,
            (Lines{"bank.csv:3: the register does not start at zero: the first entry's balance "
                   "1,090.00 less its amount -10.00 is 1,100.00, which the QIF cannot carry; "
                   "finance programs will start the account at zero"}));
  EXPECT_EQ(outcome.summaries,
            Lines{"Bank: 2 entries, balance 1,040.00; it starts from 1,100.00, which the QIF "
                  "cannot carry: finance programs will show -60.00"});
  // What arrives is counted from zero without the start: -10.00 - 50.00 = -60.00.
  EXPECT_EQ(outcome.check.accounts[0].arriving, Decimal::Read("-60"));
}

TEST_F(CheckTest, FinalBalanceAgainstTheListsBalanceAndCurrentBalance) {
  // The entry states no balance, so no start can be worked back from it and the sum begins at
  // zero. That leaves the list's two figures as the sole thing that varies between the cases.
  const std::string bank = Entry("1/1/98", "", "100.00", "");
  struct Case {
    std::string balance;
    std::string current;
    Lines findings;
    std::string summary;
  };
  // In order: both figures agree, both are blank, the balance is a cent off, and the current
  // balance is off while the balance agrees. A blank figure is no disagreement, and the two kinds
  // of difference have their own wording.
  const Case cases[] = {
      {"100", "100.00", {}, "Bank: 1 entry, balance 100.00 agrees with MYM"},
      {"", "", {}, "Bank: 1 entry, balance 100.00 agrees with MYM"},
      {"99.99",
       "100",
       {"accounts.csv:3: Bank: the register's entries add up to 100.00; the list's balance is "
        "99.99"},
       "Bank: 1 entry, balance 100.00; MYM's list says 99.99"},
      {"100",
       "1,100.00",
       {"accounts.csv:3: Bank: the register's entries add up to 100.00; the list's current "
        "balance is 1,100.00"},
       "Bank: 1 entry, balance 100.00; MYM's current balance is 1,100.00"},
  };
  for (const Case& c : cases) {
    const Outcome outcome =
        Check(Account("Bank", "1", c.balance, c.current), {{0, {"bank.csv", bank}}});
    EXPECT_EQ(outcome.findings, c.findings) << c.balance << " / " << c.current;
    EXPECT_EQ(outcome.summaries, Lines{c.summary}) << c.balance << " / " << c.current;
  }
}

TEST_F(CheckTest, SplitAmountsAgainstTheEntrysAmount) {
  // The first entry's splits give 250.00 + 38.45 = 288.45 and agree. The second's give 200.00 +
  // 99.99 = 299.99 against 300.00, and the finding names the entry's line, 6, not that of a split.
  // The entries sum to -588.45 as listed, so a wrong split leaves the account's balance as it was.
  const Outcome outcome = Check(
      Account("Card", "3", "-588.45", "", "*Charge"),
      {{0,
        {"card.csv",
         // A payment's splits are written negated, like its amount: they agree.
         Entry("1/1/98", "288.45", "", "-288.45") + Category("250.00", "Repair") +
             Category("38.45", "Supplies") +
             // One cent short.
             Entry("1/2/98", "300", "", "-588.45") + Category("200", "A") + Category("99.99", "B") +
             // One category line is not a split: its amount is not written.
             Entry("1/3/98", "", "", "-588.45") + Category("5", "Food")}}});
  EXPECT_EQ(outcome.findings,
            (Lines{"card.csv:6: the split amounts add up to -299.99; the entry's amount is "
                   "-300.00"}));
  EXPECT_EQ(outcome.summaries,
            Lines{"Card: 3 entries, balance -588.45; the splits of the entry on line 6 add up "
                  "to -299.99, not -300.00"});
}

// The pairing the check hands out (the journal books by it): twins, three transfers of one day,
// amount and pair of accounts, pair one to one in register order, whichever register comes
// first; a fourth with no other side, and one to an account without a register, pair with none.
TEST_F(CheckTest, TwinTransfersPairOneToOneInRegisterOrder) {
  // The same movement seen from each side: a payment in A naming [B] and a deposit in B naming
  // [A]. Opposite signs, equal amounts, the same day and names that point at each other make them
  // a pair.
  const std::string twin_a = Entry("1/5/98", "10.00", "", "") + Category("10.00", "[B]");
  const std::string twin_b = Entry("1/5/98", "", "10.00", "") + Category("10.00", "[A]");
  const Outcome outcome =
      Check(Account("A", "", "", "") + Account("B", "", "", "") + Account("C", "", "", ""),
            {{0,
              {"a.csv", twin_a + twin_a + Entry("1/5/98", "3.00", "", "") +
                            Category("3.00", "[C]") + twin_a}},
             {1, {"b.csv", twin_b + twin_b + twin_b + twin_b}}});
  const std::vector<TransferLink>& links = outcome.check.transfers;
  // Eight links: four entries in A and four in B, one transfer each. The size is asserted first
  // because the lines below index into the vector.
  ASSERT_EQ(links.size(), 8u);
  // Finds the position of the link for one account and entry. A partner is itself a position in
  // this vector, so the two can be compared directly.
  const auto at = [&links](std::size_t account, std::size_t entry) {
    for (std::size_t l = 0; l < links.size(); ++l) {
      if (links[l].account == account && links[l].entry == entry) {
        return l;
      }
    }
    return std::size_t{TransferLink::kNone};
  };
  EXPECT_EQ(links[at(0, 0)].partner, at(1, 0));
  EXPECT_EQ(links[at(1, 0)].partner, at(0, 0));
  EXPECT_EQ(links[at(0, 1)].partner, at(1, 1));
  // A's entry 2 goes to [C] and takes no part in the pairing, so A's third twin is entry 3 while
  // B's third is entry 2.
  EXPECT_EQ(links[at(0, 3)].partner, at(1, 2));
  EXPECT_EQ(links[at(1, 2)].partner, at(0, 3));
  // B holds four twins and A three, so B's last one is left over.
  EXPECT_EQ(links[at(1, 3)].partner, TransferLink::kNone);
  EXPECT_EQ(links[at(0, 2)].partner, TransferLink::kNone);
  // The link still records the account it names, C at index 2, and the entry's first category
  // line, though C has no register to pair with.
  EXPECT_EQ(links[at(0, 2)].names, 2u);
  EXPECT_EQ(links[at(0, 2)].category, 0u);
}

TEST_F(CheckTest, TransfersMeetTheirOtherSideOrAreTold) {
  // Blank counts and balances keep the list from adding findings of its own, so the ones expected
  // below come from transfers alone.
  const std::string accounts = Account("A", "", "", "") + Account("B", "", "", "") +
                               Account("C", "", "", "") + Account("Self", "", "", "");
  // A's transfers: one that B holds (other date form, as a split line), one that B does not hold,
  // one to C (no register), one to an account not in the list, one to itself.
  const std::string a = Entry("12/2/97", "60", "", "") + Category("60", "[B]") +
                        Entry("12/3/97", "", "25", "") + Category("25", "[B]") +
                        Entry("12/4/97", "10", "", "") + Category("10", "[C]") +
                        Entry("12/5/97", "1", "", "") + Category("1", "[Nowhere]") +
                        Entry("12/6/97", "", "7", "") + Category("7", "[A]");
  // The 60.00 meets A's payment as one split of a deposit of 70.00. Transfers are therefore
  // matched by the category line's amount, not by the entry's total, and by the day itself, not by
  // the way the date is written.
  const std::string b =
      Entry("12/02/1997", "", "70", "") + Category("60", "[A]") + Category("10", "Interest");
  const Outcome outcome = Check(accounts, {{0, {"a.csv", a}}, {1, {"b.csv", b}}});
  // The transfer met by B and the one from A to itself give no finding. The date is told as the
  // register writes it, 12/3/97.
  EXPECT_EQ(outcome.findings,
            (Lines{
                "a.csv:5: the transfer of 25.00 from [B] on 12/3/97 is not in the register of B "
                "(no -25.00 naming [A] that day); finance programs will create that side, and B "
                "will differ from MYM's balance by -25.00",
                "a.csv:7: the transfer of -10.00 to [C]: that account has no register, so "
                "finance programs will create its side alone",
                "a.csv:9: the transfer of -1.00 to [Nowhere] names no account of the list; "
                "finance programs will make a new account of that name",
            }));
  // B's own 70.00 plus the side that will be added, -25.00, makes 45.00.
  EXPECT_EQ(outcome.summaries[1],
            "B: 1 entry, balance 70.00; finance programs will show 45.00: they add the other "
            "side of A's transfer of 25.00 on 12/3/97 (a.csv:5), which this register does not "
            "hold");
  // -60 + 25 - 10 - 1 + 7 = -39. A agrees even though three of its transfers are one-sided,
  // because the missing sides fall on other accounts.
  EXPECT_EQ(outcome.summaries[0], "A: 5 entries, balance -39.00 agrees with MYM");
  EXPECT_EQ(outcome.summaries[2], "C: no register; nothing to carry");
}

// Past kListedOneSided, a register's one-sided transfers are told in one finding; what they do to
// the accounts is counted all the same.
TEST_F(CheckTest, OneSidedTransfersPastTheListedOnesAreToldInOne) {
  const std::string accounts =
      Account("A", "", "", "") + Account("B", "", "", "") + Account("C", "", "", "");
  std::string a;
  // One that B holds, then one of each kind over and over: B lacks it, C has no register, no
  // account has the name.
  a += Entry("12/1/97", "5", "", "") + Category("5", "[B]");
  // Two more one-sided transfers than are told one by one, so the closing finding must say "2
  // more". The targets take turns, which puts all three kinds under the one limit.
  for (std::size_t i = 0; i < kListedOneSided + 2; ++i) {
    static constexpr const char* kTo[] = {"[B]", "[C]", "[Nowhere]"};
    a += Entry("12/2/97", "1", "", "") + Category("1", kTo[i % 3]);
  }
  const std::string b = Entry("12/1/97", "", "5", "") + Category("5", "[A]");
  const Outcome outcome = Check(accounts, {{0, {"a.csv", a}}, {1, {"b.csv", b}}});
  ASSERT_EQ(outcome.findings.size(), kListedOneSided + 1);
  // The last told: the transfer of the entry on the line of the listed ones' last.
  EXPECT_TRUE(outcome.findings[kListedOneSided - 1].starts_with(
      "a.csv:" + std::to_string(2 * kListedOneSided + 3) + ": the transfer of -1.00 to ["))
      << outcome.findings[kListedOneSided - 1];
  EXPECT_EQ(outcome.findings.back(), "a.csv: 2 more one-sided transfers than the " +
                                         std::to_string(kListedOneSided) +
                                         " told one by one: finance programs will create their "
                                         "other sides");
  // Every one B lacks is counted, told or not.
  const std::size_t lacked = (kListedOneSided + 2 + 2) / 3;
  // In hundredths: the 5.00 that B holds plus 1.00 for each side it lacks.
  EXPECT_EQ(outcome.check.accounts[1].arriving,
            Decimal::FromHundredths(500 + 100 * static_cast<std::int64_t>(lacked)));
}

TEST_F(CheckTest, EachSideMeetsOneOtherSideOnly) {
  // Two equal transfers in A, one in B: one of A's is told.
  const std::string accounts = Account("A", "", "", "") + Account("B", "", "", "");
  const std::string a = Entry("1/1/98", "5", "", "") + Category("5", "[B]") +
                        Entry("1/1/98", "5", "", "") + Category("5", "[B]");
  const std::string b = Entry("1/1/98", "", "5", "") + Category("5", "[A]");
  const Outcome outcome = Check(accounts, {{0, {"a.csv", a}}, {1, {"b.csv", b}}});
  ASSERT_EQ(outcome.findings.size(), 1U);
  EXPECT_EQ(outcome.findings[0].substr(0, 40), "a.csv:5: the transfer of -5.00 to [B] on");
  // The 5.00 that B holds and the 5.00 that will be added for the unmatched transfer.
  EXPECT_EQ(outcome.check.accounts[1].arriving, Decimal::Read("10"));
}

TEST_F(CheckTest, AnAmountTooLargeToBeWrittenIsTold) {
  // 10^15 is itself past the limit. The payment is left out of the sum, which is why the summary
  // shows a balance of 0.00, and the finding repeats the figure as written.
  const Outcome outcome =
      Check(Account("Bank", "1", "", ""), {{0, {"bank.csv", Entry("1/1/98", "1e15", "", "")}}});
  EXPECT_EQ(outcome.findings,
            (Lines{"bank.csv:3: the payment 1e15 is too large to be written exactly (10^15 or "
                   "more); the conversion will fail"}));
  EXPECT_EQ(outcome.summaries,
            Lines{"Bank: 1 entry, balance 0.00; the payment 1e15 on line 3 is too large to be "
                  "written"});
}

// Sums beyond 64 bits of hundredths stay exact.
TEST_F(CheckTest, SumsOfTheLargestAmountsStayExact) {
  // 110 deposits of 9 * 10^14, each below the limit of 10^15, add up to 9.9 * 10^16. That is 9.9 *
  // 10^18 hundredths, more than the roughly 9.22 * 10^18 a signed 64-bit integer can hold.
  std::string entries;
  for (int i = 0; i < 110; ++i) {
    entries += Entry("1/1/98", "", "900,000,000,000,000.00", "");
  }
  const Outcome agreeing =
      Check(Account("Big", "110", "99,000,000,000,000,000.00", ""), {{0, {"big.csv", entries}}});
  EXPECT_EQ(agreeing.findings, Lines{});
  EXPECT_EQ(agreeing.check.accounts[0].computed, Decimal::Read("99e15"));
  // One cent off in a sum of 19 digits must still be noticed; a double carries too few digits to
  // tell the two figures apart.
  const Outcome differing =
      Check(Account("Big", "110", "99,000,000,000,000,000.01", ""), {{0, {"big.csv", entries}}});
  EXPECT_EQ(differing.check.accounts[0].verdict, Verdict::kDiffers);
}

// Figures of any size the readers accept are checked, or told as too large to check; the
// exact sums with a figure of 10^5000 once threw out of the check and ended the program.
TEST_F(CheckTest, FiguresOfAnySizeAreCheckedOrToldAsTooLarge) {
  struct Case {
    std::string balance;  // the list's
    std::string first;    // the first entry's stated balance
    std::string second;   // the second's
    Lines findings;
    std::string summary;
  };
  // A figure of 10^100 or more is told and then left out of the comparisons, so the balance stays
  // at 15.00. A tiny one such as 1e-99999 is compared and shown as 0.00. In the last case the
  // start is 9.99e99 - 10, so the sum ends 5.00 above the stated 9.99e99. The difference is found,
  // although both sides print as "10^15 or more". Where several findings apply, the summary tells
  // one of them.
  const Case cases[] = {
      {"",
       "1e5000",
       "",
       {"bank.csv:3: the balance 1e5000 is too large to check (10^100 or more)"},
       "Bank: 2 entries, balance 15.00; the balance 1e5000 is too large to check (10^100 or "
       "more) on line 3"},
      {"1e5000",
       "10.00",
       "-9e999999999999",
       {"accounts.csv:3: Bank: the balance 1e5000 is too large to check (10^100 or more)",
        "bank.csv:4: the balance -9e999999999999 is too large to check (10^100 or more)"},
       "Bank: 2 entries, balance 15.00; MYM's list: the balance 1e5000 is too large to check "
       "(10^100 or more)"},
      {"15.00",
       "1E+99999",
       "1e-99999",
       {"bank.csv:3: the balance 1E+99999 is too large to check (10^100 or more)",
        "bank.csv:4: the balance after this entry is 15.00 by the amounts; the register says "
        "0.00"},
       "Bank: 2 entries, balance 15.00; the balance 1E+99999 is too large to check (10^100 or "
       "more) on line 3"},
      // Just below the limit: exact, however far from the amounts.
      {"9.99e99",
       "9.99e99",
       "9.99e99",
       {"bank.csv:3: the register does not start at zero: the first entry's balance 10^15 or "
        "more less its amount 10.00 is 10^15 or more, which the QIF cannot carry; finance "
        "programs will start the account at zero",
        "bank.csv:4: the balance after this entry is 10^15 or more by the amounts; the register "
        "says 10^15 or more",
        "accounts.csv:3: Bank: the register's entries add up to 10^15 or more; the list's "
        "balance is 10^15 or more"},
       "Bank: 2 entries, balance 10^15 or more; after the entry on line 4 the amounts give 10^15 "
       "or more, the register 10^15 or more"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Check(Account("Bank", "2", c.balance, ""),
                                  {{0,
                                    {"bank.csv", Entry("1/1/98", "", "10.00", c.first) +
                                                     Entry("1/2/98", "", "5.00", c.second)}}});
    EXPECT_EQ(outcome.findings, c.findings) << c.first;
    EXPECT_EQ(outcome.summaries, Lines{c.summary}) << c.first;
  }
}

// The other side of a transfer is on the same day: one a day, a month or a year apart is none.
TEST_F(CheckTest, ATransfersOtherSideIsOnTheSameDay) {
  const std::string accounts = Account("A", "", "", "") + Account("B", "", "", "");
  // A's side stays on this day while B's date varies. The first two cases are the same day in two
  // forms; the others change the day, the month or the year alone.
  const std::string a = Entry("1/10/98", "5", "", "") + Category("5", "[B]");
  const std::pair<const char*, bool> cases[] = {
      {"1/10/98", true}, {"01/10/1998", true}, {"1/11/98", false},
      {"1/9/98", false}, {"2/10/98", false},   {"1/10/99", false},
  };
  for (const auto& [date, same] : cases) {
    const std::string b = Entry(date, "", "5", "") + Category("5", "[A]");
    const Outcome outcome = Check(accounts, {{0, {"a.csv", a}}, {1, {"b.csv", b}}});
    // Unmatched, each side is told as missing from the other register.
    EXPECT_EQ(outcome.findings.size(), same ? 0U : 2U) << date;
    // Without a match, each account is given the other's missing side and differs by it, so
    // neither agrees.
    EXPECT_EQ(outcome.check.Agreeing(), same ? 2U : 0U) << date;
  }
}

// The check for the fronts throws nothing and gives what the other form gives.
TEST_F(CheckTest, TheFrontsFormGivesTheSameCheck) {
  // The account has no register, and origin.registers is left empty here, so the check must cope
  // with fewer registers than accounts. The balance of 1e5000 makes both forms handle a figure too
  // large to check.
  const std::string path = Write("accounts.csv", kHeaders + Account("Bank", "0", "1e5000", ""));
  TableOrigin origin;
  origin.account_list.name = "accounts.csv";
  MYM* table = nullptr;
  std::uint16_t count = 0;
  ASSERT_TRUE(
      LoadAccountList(path.c_str(), &table, &count, {.lines = &origin.account_list.lines}).ok);
  Findings findings;
  TableCheck check;
  // This form reports through a Status and fills the check passed in, where the other returns the
  // check by value.
  const Status status = CheckTable(table, count, origin, &findings, &check);
  EXPECT_TRUE(status.ok) << status.message;
  ASSERT_EQ(check.accounts.size(), 1U);
  EXPECT_EQ(SummaryLine(check.accounts[0]),
            SummaryLine(CheckTable(table, count, origin, nullptr).accounts[0]));
  FreeMYMData(table, count);
}

TEST_F(CheckTest, AnAccountWithoutARegisterArrivesEmpty) {
  // Three accounts without registers: entries and a balance, nothing at all, and a count with no
  // stated balance. The note on the opening balance appears where there is a balance to lose.
  // Savings also shows that its differing current balance of 5,012.50 is not told.
  const Outcome outcome =
      Check(Account("Savings", "2", "-5,000.00", "5,012.50") + Account("Empty", "0", "0.00", "") +
            Account("Counted", "3", "", ""));
  EXPECT_EQ(outcome.findings,
            (Lines{"accounts.csv:3: Savings: no register: its 2 entries and its balance of "
                   "-5,000.00 will not arrive (the QIF carries no opening balance for it)",
                   "accounts.csv:5: Counted: no register: its 3 entries will not arrive"}));
  EXPECT_EQ(outcome.summaries,
            (Lines{"Savings: no register; its 2 entries and its balance of -5,000.00 will not "
                   "arrive (the QIF carries no opening balance for it)",
                   "Empty: no register; nothing to carry",
                   "Counted: no register; its 3 entries will not arrive"}));
  // An account without a register does not count as agreeing, not even Empty, which has nothing to
  // lose.
  EXPECT_EQ(outcome.check.Agreeing(), 0U);
}

}  // namespace
}  // namespace pellucor
