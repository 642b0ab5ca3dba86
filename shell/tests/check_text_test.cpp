#include <gtest/gtest.h>

#include <string>

#include "shell/shell.h"

namespace pellucor {
namespace {

AccountCheck Account(const std::string& name, Verdict verdict, const std::string& reason = "") {
  AccountCheck account;
  account.name = name;
  account.verdict = verdict;
  account.reason = reason;
  return account;
}

TEST(CheckLinesTest, CountsTheAgreeingAccountsAndGivesTheFirstReasonOfTheOthers) {
  TableCheck check;
  check.accounts = {Account("Bank", Verdict::kAgrees),
                    Account("Card", Verdict::kDiffers, "MYM's list says -312.40"),
                    Account("House", Verdict::kNoRegister, "its balance of 1.00 will not arrive")};
  EXPECT_EQ(CheckLines(check),
            "1 of 3 accounts agree with MYM's balances.\n"
            "Card: MYM's list says -312.40\n"
            "House: no register; its balance of 1.00 will not arrive");

  check.accounts = {Account("Bank", Verdict::kAgrees), Account("Cash", Verdict::kAgrees)};
  EXPECT_EQ(CheckLines(check), "All 2 accounts agree with MYM's balances.");
  check.accounts.resize(1);
  EXPECT_EQ(CheckLines(check), "The account agrees with MYM's balances.");
}

// A box holds a few lines of a bounded width; control characters are shown, not sent.
TEST(CheckLinesTest, StaysWithinABox) {
  TableCheck check;
  for (int i = 0; i < 7; ++i) {
    check.accounts.push_back(
        Account("A\x1B" + std::to_string(i), Verdict::kDiffers, std::string(300, 'x')));
  }
  const std::string text = CheckLines(check);
  const auto cut = [](int i) {
    return "A\\x1B" + std::to_string(i) + ": " + std::string(200 - 3 - 8, 'x') + "...";
  };
  EXPECT_EQ(text, "0 of 7 accounts agree with MYM's balances.\n" + cut(0) + "\n" + cut(1) + "\n" +
                      cut(2) + "\n" + cut(3) +
                      "\nand 3 more accounts (pellucor-convert --check tells all)");
}

TEST(ReadFindingsTextTest, SaysHowManyAndShowsTheFirstFewWithTheirLines) {
  Findings findings;
  for (std::size_t line = 3; line < 10; ++line) {
    findings.push_back({FindingKind::kCut, "reg.csv", line, "the payee was cut"});
  }
  findings[1].line = 0;
  findings[2].what = "a bell \a rang";
  EXPECT_EQ(ReadFindingsText("/tmp/reg.csv", findings),
            "7 findings while reading /tmp/reg.csv:\n"
            "line 3: the payee was cut\n"
            "the payee was cut\n"
            "line 5: a bell \\x07 rang\n"
            "line 6: the payee was cut\n"
            "line 7: the payee was cut\n"
            "and 2 more (pellucor-convert --report FILE lists them all)");
  findings.resize(1);
  EXPECT_EQ(ReadFindingsText("reg.csv", findings),
            "1 finding while reading reg.csv:\nline 3: the payee was cut");
}

}  // namespace
}  // namespace pellucor
