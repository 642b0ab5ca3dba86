/*
 * Checks, word for word, the texts that the shell's message boxes show about a check, a rewrite, a
 * load or a failed file. Each test builds its input by hand, gives it to one text function and
 * compares the whole result, so a changed comma or line break fails. No test here starts the
 * program or opens a window; paths occur only as text inside the records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "money/decimal.h"
#include "shell/shell.h"

namespace pellucor {
namespace {

// Leaves arriving and balance at their defaults; a test that wants the two amounts named in the
// line sets them afterwards.
AccountCheck Account(const std::string& name, Verdict verdict, const std::string& reason = "") {
  AccountCheck account;
  account.name = name;
  account.verdict = verdict;
  account.reason = reason;
  return account;
}

TEST(CheckLinesTest, LeadsWithWhatToActOnThenCountsTheAgreeingAccounts) {
  TableCheck check;
  // The reason starts with the arriving amount. The expected line moves that amount to the front
  // and joins what follows the colon with "because". The figures fit: 2,110.57 less 60.00 is
  // 2,050.57.
  AccountCheck checking = Account("Household Checking", Verdict::kDiffers,
                                  "finance programs will show 2,050.57: they add the other side "
                                  "of Wallet's transfer of 60.00 on 12/02/97 (wallet.csv:3)");
  checking.arriving = Decimal::Read("2050.57");
  checking.balance = Decimal::Read("2110.57");
  // Bank agrees, so it gets no line and counts only in "1 of 4". Card has no amounts set, so its
  // reason follows the name unchanged.
  check.accounts = {Account("Bank", Verdict::kAgrees), checking,
                    Account("Card", Verdict::kDiffers, "MYM's list says -312.40"),
                    Account("House", Verdict::kNoRegister, "its balance of 1.00 will not arrive")};
  EXPECT_EQ(CheckLines(check),
            "Household Checking will show 2,050.57 in GnuCash instead of 2,110.57, because they "
            "add the other side of Wallet's transfer of 60.00 on "
            "12/02/97 (wallet.csv:3).\n"
            "Card: MYM's list says -312.40.\n"
            "House has no register: its balance of 1.00 will not arrive; enter that balance by "
            "hand.\n"
            "1 of 4 accounts agree with MYM's balances.");

  check.accounts = {Account("Bank", Verdict::kAgrees), Account("Cash", Verdict::kAgrees)};
  EXPECT_EQ(CheckLines(check), "All 2 accounts agree with MYM's balances.");
  // A single agreeing account gets a sentence without a number.
  check.accounts.resize(1);
  EXPECT_EQ(CheckLines(check), "The account agrees with MYM's balances.");
}

// A box holds a few lines of a bounded width; control characters are shown, not sent.
TEST(CheckLinesTest, StaysWithinABox) {
  TableCheck check;
  // Seven accounts are three more than kBoxAccounts, which gives four lines and "And 3 more".
  for (int i = 0; i < 7; ++i) {
    check.accounts.push_back(
        Account("A\x1B" + std::to_string(i), Verdict::kDiffers, std::string(300, 'x')));
  }
  const std::string text = CheckLines(check);
  // A line is cut to 200 characters, the dots included: 8 for the name and ": " (the escape
  // character counts as the four shown in its place), 189 of the x's and 3 dots. The full stop
  // comes on top.
  const auto cut = [](int i) {
    return "A\\x1B" + std::to_string(i) + ": " + std::string(200 - 3 - 8, 'x') + "...";
  };
  EXPECT_EQ(text, cut(0) + ".\n" + cut(1) + ".\n" + cut(2) + ".\n" + cut(3) +
                      ".\nAnd 3 more accounts (Files > Save Report lists them all).\n"
                      "0 of 7 accounts agree with MYM's balances.");
}

TEST(RewriteLinesTest, CountsWhatWasAddedAndWrittenOtherwise) {
  // The third field decides the count: "added", "written ..." and "not added" each go to a
  // different number in the sentence.
  const BalanceRewrite added{"a.csv", 3, "added", "opening record"};
  const BalanceRewrite written{"a.csv", 5, "written as the category Wallet", "one-sided"};
  const BalanceRewrite left{"a.csv", 7, "not added", "too many split lines"};
  const struct {
    std::vector<BalanceRewrite> rewrites;
    std::string text;
  } kCases[] = {
      {{}, "To make MYM's balances arrive, nothing had to be added or written otherwise."},
      {{added, written, added},
       "To make MYM's balances arrive, 2 records were added and 1 written otherwise (Files > "
       "Save Report lists them)."},
      {{added, left},
       "To make MYM's balances arrive, 1 record was added and 0 written otherwise; 1 could not "
       "be added (Files > Save Report lists them)."},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(RewriteLines(c.rewrites), c.text);
  }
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
            "reg.csv:3: the payee was cut\n"
            "the payee was cut\n"
            "reg.csv:5: a bell \\x07 rang\n"
            "reg.csv:6: the payee was cut\n"
            "reg.csv:7: the payee was cut\n"
            "and 2 more (Files > Save Report lists them all)");
  findings.resize(1);
  EXPECT_EQ(ReadFindingsText("reg.csv", findings),
            "1 finding while reading reg.csv:\nreg.csv:3: the payee was cut");
}

// No command-line terms and no system error texts reach a person.
TEST(ReadFindingsTextTest, SaysWhatWasLeftOutInWords) {
  // The first text is reworded as a whole; in the other two only "dropped" becomes "left out". The
  // quoted remains of the file stay as they are.
  const Findings findings = {
      {FindingKind::kDropped, "r.csv", 4, "Text behind the last comma dropped: 'N...'"},
      {FindingKind::kDropped, "r.csv", 5, "Text behind the closing quote of Payee dropped: 'x'"},
      {FindingKind::kDropped, "r.csv", 6,
       "A value beyond the 7 columns of an entry line dropped: 'y'"}};
  EXPECT_EQ(ReadFindingsText("r.csv", findings),
            "3 findings while reading r.csv:\n"
            "r.csv:4: Text after the last comma of the line is in no column and was left out: "
            "'N...'\n"
            "r.csv:5: Text after the closing quote of Payee left out: 'x'\n"
            "r.csv:6: A value beyond the 7 columns of an entry line left out: 'y'");
}

TEST(PersonWordsTest, SaysWhatTheSystemsErrorMeansForTheFile) {
  EXPECT_EQ(PersonWords("cannot read 'a.csv': No such file or directory"),
            "cannot read 'a.csv': it is not there (was it moved, renamed or deleted?)");
  EXPECT_EQ(PersonWords("cannot read 'd': Is a directory"),
            "cannot read 'd': it is a folder, not a file");
  EXPECT_EQ(PersonWords("cannot write 'x.qif': No space left on device"),
            "cannot write 'x.qif': the disk is full");
  // A message without a system error text comes back unchanged.
  EXPECT_EQ(PersonWords("'x.qif' is read-only."), "'x.qif' is read-only.");
}

}  // namespace
}  // namespace pellucor
