// The journal checker must accept the journals the writer makes (the samples' in both forms) and
// reject each way a journal can mislead a tool: an amount out of form, a transaction that does
// not add up, an undeclared account, a tag or date in a comment, a code that does not close, a
// string that does not close, a control character, and an assertion that fails.
#include "fuzz/journal_check.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"

namespace {

using pellucor::fuzzing::Assertions;
using pellucor::fuzzing::CheckJournal;
using pellucor::fuzzing::JournalForm;

std::string Testdata(std::string_view name) {
  std::string text;
  // An empty text would pass CheckJournal, so this expectation is what reveals a file that cannot
  // be read. It is no ASSERT because those need a function returning void.
  EXPECT_TRUE(pellucor::fuzzing::ReadFile(
      std::string(PELLUCOR_TESTDATA_DIR "/") + std::string(name), &text));
  return text;
}

TEST(JournalCheckTest, AcceptsTheSamplesJournals) {
  EXPECT_EQ(CheckJournal(Testdata("samples.journal"), JournalForm::kHledger, Assertions::kChecked),
            "");
  EXPECT_EQ(
      CheckJournal(Testdata("samples.beancount"), JournalForm::kBeancount, Assertions::kChecked),
      "");
}

// The cases below name lines of this text, so adding or removing one shifts their numbers. It ends
// right after a posting, which leaves the last transaction to be closed by the journal's end.
constexpr std::string_view kHledger =
    "tag memo\n"
    "account assets:cash:Wallet\n"
    "account expenses:Food\n"
    "\n"
    "1998-01-02 * (7) Grocer\n"
    "    ; memo: Weekly shopping\n"
    "    assets:cash:Wallet                                    -45.20 = -45.20\n"
    "    expenses:Food                                          45.20\n";

TEST(JournalCheckTest, RejectsWhatATextOrAFigureCanBreakInHledger) {
  // The unchanged journal has to pass first; otherwise a case could fail for a reason other than
  // its own edit.
  ASSERT_EQ(CheckJournal(kHledger, JournalForm::kHledger, Assertions::kChecked), "");
  const struct {
    std::string_view from;
    std::string_view to;
    Assertions assertions;
    std::string_view problem;
  } cases[] = {
      {" 45.20\n", " 45.2\n", Assertions::kUnchecked, "line 8: the posting's amount \"45.2\""},
      {" 45.20\n", " 45.21\n", Assertions::kUnchecked, "line 8: a transaction's amounts add up to"},
      {"expenses:Food   ", "expenses:Fod    ", Assertions::kUnchecked, "is not declared"},
      {"Weekly shopping", "tip: 5", Assertions::kUnchecked, "makes a tag of \"tip\""},
      {"Weekly shopping", "date:2030-01-01", Assertions::kUnchecked, "makes a tag of \"date\""},
      {"Weekly shopping", "[12/5]", Assertions::kUnchecked, "bracketed date"},
      {"(7) Grocer", "(Grocer", Assertions::kUnchecked, "line 5: the code does not close"},
      {"Grocer", "Gro; cer", Assertions::kUnchecked, "the description holds a ';'"},
      {"Grocer", "Gro\x1B[2Jcer", Assertions::kUnchecked, "control character"},
      {"Grocer",
       "Gro\xC2\x9B"
       "cer",
       Assertions::kUnchecked, "control character"},
      {"account expenses:Food", "account expenses:Petty  Cash", Assertions::kUnchecked,
       "line 3: the account \"expenses:Petty  Cash\" is not one name"},
      {"= -45.20", "= -45.00", Assertions::kChecked, "line 7: the assertion -45.00 fails"},
  };
  for (const auto& one : cases) {
    std::string journal(kHledger);
    const std::size_t at = journal.find(one.from);
    // Stops when a from no longer occurs in the text; replace would throw on npos.
    ASSERT_NE(at, std::string::npos) << one.from;
    journal.replace(at, one.from.size(), one.to);
    EXPECT_NE(CheckJournal(journal, JournalForm::kHledger, one.assertions).find(one.problem),
              std::string::npos)
        << one.to << ": " << CheckJournal(journal, JournalForm::kHledger, one.assertions);
  }
  // A failed assertion is no fault where MYM's figures disagree.
  std::string journal(kHledger);
  // The 8 is the length of "= -45.20". The same edit fails under kChecked in the table above.
  journal.replace(journal.find("= -45.20"), 8, "= -45.00");
  EXPECT_EQ(CheckJournal(journal, JournalForm::kHledger, Assertions::kUnchecked), "");
}

// Covers both escapes of a quote inside a string, a metadata line and a directive dated the day
// after the posting, the earliest day that counts it.
constexpr std::string_view kBeancount =
    "option \"operating_currency\" \"USD\"\n"
    "\n"
    "1998-01-01 open Assets:Cash:Wallet\n"
    "1998-01-01 open Expenses:Food\n"
    "\n"
    "1998-01-02 * \"Grocer\" \"Weekly \\\"shopping\\\"\"\n"
    "  number: \"7\"\n"
    "  Assets:Cash:Wallet                                    -45.20 USD\n"
    "  Expenses:Food                                          45.20 USD\n"
    "1998-01-03 balance Assets:Cash:Wallet  -45.20 ~ 0.00 USD\n";

TEST(JournalCheckTest, RejectsWhatATextOrAFigureCanBreakInBeancount) {
  ASSERT_EQ(CheckJournal(kBeancount, JournalForm::kBeancount, Assertions::kChecked), "");
  // "45.20 USD\n1998" reaches into the next line to pick the second posting, the only one followed
  // by a date. With 45.30 the sum is 0.10, which shows when the balance line closes the
  // transaction. Moving the directive to 1998-01-02 leaves no posting before it, so it sees zero
  // instead of -45.20.
  const struct {
    std::string_view from;
    std::string_view to;
    Assertions assertions;
    std::string_view problem;
  } cases[] = {
      {"45.20 USD\n1998", "45.20\n1998", Assertions::kUnchecked, "without its currency"},
      {"45.20 USD\n1998", "45.30 USD\n1998", Assertions::kUnchecked, "add up to"},
      {"\"Grocer\"", "\"Gro\"cer\"", Assertions::kUnchecked, "strings run together"},
      {"\"7\"", "\"7", Assertions::kUnchecked, "not one string"},
      {"open Expenses:Food", "open Expenses:food", Assertions::kUnchecked, "no beancount name"},
      {"1998-01-01 open Expenses", "1998-01-05 open Expenses", Assertions::kUnchecked,
       "not open yet"},
      {"1998-01-03 balance", "1998-01-02 balance", Assertions::kChecked,
       "line 10: the balance -45.20 of Assets:Cash:Wallet fails"},
      {"1998-01-02 *", "1998-02-30 *", Assertions::kUnchecked, "line 6: a line that is no"},
  };
  for (const auto& one : cases) {
    std::string journal(kBeancount);
    const std::size_t at = journal.find(one.from);
    ASSERT_NE(at, std::string::npos) << one.from;
    journal.replace(at, one.from.size(), one.to);
    // Searches for a part of the message, so a case fixes only the words, and where given the
    // line, that matter to it.
    EXPECT_NE(CheckJournal(journal, JournalForm::kBeancount, one.assertions).find(one.problem),
              std::string::npos)
        << one.to << ": " << CheckJournal(journal, JournalForm::kBeancount, one.assertions);
  }
}

}  // namespace
