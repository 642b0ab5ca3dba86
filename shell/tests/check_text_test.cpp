/*
 * Pins down the wording that the shell's boxes show a person, by calling the functions that render
 * it with data built by hand instead of loaded files. The export tests put accounts together with
 * Account and Model, then compare what ExportLines returns; the other tests hand findings or a
 * message straight to ReadFindingsText and PersonWords. Nearly every expectation is the complete
 * text, so a changed word, comma or line break in a box has to be changed here too. Model counts
 * the listed accounts once, so a test that alters the accounts afterwards keeps that count right
 * itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/importers.h"
#include "conversion/report_model.h"
#include "shell/shell.h"

namespace pellucor {
namespace {

// An account of MYM's list as the model holds it: MYM's balance, and what the target shows.
AccountReport Account(const std::string& name, std::int64_t mym, std::int64_t shows,
                      Cause cause = Cause::kProgramRule, Shown shown = Shown::kFigure) {
  AccountReport account;
  account.name = name;
  // Index 0 counts as present, since the field is tested for having a value and not for being
  // nonzero; resetting it marks an account that MYM's list does not have.
  account.account = 0;
  account.mym_balance = Sum::OfHundredths(mym);
  account.mym_given = true;
  account.balance = Sum::OfHundredths(shows);
  account.shown = shown;
  // Equal amounts are not enough: an account at which the file is refused does not arrive,
  // whatever its balance.
  account.arrives = shown == Shown::kFigure && mym == shows;
  if (!account.arrives) {
    // The text carries a file place and the word "splits" on purpose, so that an expected box text
    // without them proves they are kept out.
    account.causes.push_back({"a.csv", 3, "one cause (a.csv:3) in 2 splits", cause});
  }
  return account;
}

ReportModel Model(ReportTarget target, std::vector<AccountReport> accounts) {
  ReportModel model;
  model.target = target;
  model.program =
      &RulesFor(target == ReportTarget::kProgram ? Program::kGnuCash : Program::kGeneric);
  model.format = target == ReportTarget::kJournal ? OutputFormat::kHledger : OutputFormat::kQif;
  // Counted before the move below, which leaves the parameter without its accounts.
  for (const AccountReport& account : accounts) {
    model.listed += account.account ? 1U : 0U;
  }
  model.accounts = std::move(accounts);
  return model;
}

// Each account line says what the person will see and what to do, in the target's words; the
// count is the model's; no file places, option names or "splits" reach the box.
TEST(ExportLinesTest, SaysWhatEachAccountWillShowAndWhatToDo) {
  ReportModel model = Model(ReportTarget::kFinancePrograms,
                            {Account("Bank", 100, 100),
                             Account("Household Checking", 211057, 205057, Cause::kMissingSide),
                             Account("House", 12000000, 0, Cause::kNoRegister),
                             Account("Card", -31240, -30000, Cause::kMymDisagrees)});
  // Added after Model has counted, and without an index, so the last line still says "1 of 4". It
  // is the fourth account that does not arrive, which just fills kBoxAccounts, so no "more
  // accounts" line follows.
  AccountReport created = Account("wallet", 0, 6000, Cause::kCreated);
  created.account.reset();
  model.accounts.push_back(created);
  // Starts at the opposite of the expected result, so the check below fails if ExportLines never
  // writes it.
  bool all_arrive = true;
  EXPECT_EQ(ExportLines(model, &all_arrive),
            "Household Checking will show 2,050.57 in finance programs instead of MYM's "
            "2,110.57: another account's register holds a transfer that its own register does "
            "not. Choose Options > Make MYM's Balances Arrive and export again.\n"
            "House will show 0.00 in finance programs instead of MYM's 120,000.00: its register "
            "was not converted. Load its register, or choose Options > Make MYM's Balances "
            "Arrive, and export again.\n"
            "Card will show -300.00 in finance programs instead of MYM's -312.40: MYM's own "
            "figures for it do not agree with each other. Look at the account in MYM, correct it "
            "there and export it again.\n"
            "Finance programs will make an account wallet, which MYM does not have: a transfer "
            "names an account that MYM's list does not have. Choose Options > Make MYM's "
            "Balances Arrive and export again.\n"
            "1 of 4 accounts arrive with MYM's balance in finance programs.");
  EXPECT_FALSE(all_arrive);

  // A journal: what hledger and ledger show, and a file they refuse.
  model = Model(ReportTarget::kJournal,
                {Account("Bank", 100, 100),
                 Account("Card", -31240, -30000, Cause::kMymDisagrees, Shown::kFileRefused)});
  EXPECT_EQ(ExportLines(model),
            "hledger and ledger will refuse the file at Card: MYM's own figures for it do not "
            "agree with each other. Look at the account in MYM, correct it there and export it "
            "again.\n1 of 2 accounts arrive with MYM's balance in hledger and ledger.");

  // Balances made to arrive: what is left is entered by hand; what was added is counted.
  model = Model(ReportTarget::kProgram,
                {Account("Bank", 500, 100, Cause::kProgramRule), Account("Cash", 7, 7)});
  // Changes the advice from choosing the option to entering the difference by hand: 5.00 - 1.00 =
  // 4.00.
  model.balances_mym = true;
  // One entry for each clause of the closing sentence. The "not added" entry counts as one record
  // although its last number is 0, and the "not written apart" entry raises neither the added nor
  // the changed count.
  model.rewrites = {{"a.csv", 3, "added", "opening record", 1},
                    {"a.csv", 7, "not added", "too many split lines", 0},
                    {"a.csv", 9, "not written apart", "Cash (#3): one account", 1}};
  EXPECT_EQ(ExportLines(model),
            "Bank will show 1.00 in GnuCash instead of MYM's 5.00: GnuCash imports some of its "
            "records in its own way. After the import, enter 4.00 there by hand.\n"
            "1 of 2 accounts arrive with MYM's balance in GnuCash.\n"
            "To make MYM's balances arrive, 1 record was added and 0 changed; 1 record could not "
            "be added, so the account it was for does not show MYM's balance; accounts that share "
            "a name arrive as one account with the sum of their balances (give each its own name "
            "in MYM) (Files > Save Report lists each).");

  // A new model, so the rewrites set above are gone and the sentence about added records with
  // them. all_arrive is still false from the first call.
  model = Model(ReportTarget::kJournal, {Account("Bank", 100, 100), Account("Cash", 7, 7)});
  EXPECT_EQ(ExportLines(model, &all_arrive),
            "All 2 accounts arrive with MYM's balances in hledger and ledger.");
  EXPECT_TRUE(all_arrive);
  model.accounts.resize(1);
  // Has to follow the resize by hand; the count picks the singular wording.
  model.listed = 1;
  EXPECT_EQ(ExportLines(model), "The account arrives with MYM's balance in hledger and ledger.");
}

// A box holds a few lines of a bounded width; control characters are shown, not sent.
TEST(ExportLinesTest, StaysWithinABox) {
  std::vector<AccountReport> accounts;
  for (int i = 0; i < 7; ++i) {
    // The digit is joined on at run time; written inside the literal it would be read as part of
    // the hex escape.
    accounts.push_back(Account("A\x1B" + std::to_string(i) + std::string(100, 'x'), 100, 0));
  }
  const std::string text = ExportLines(Model(ReportTarget::kFinancePrograms, accounts));
  // The name is cut to 60 characters, measured with the control character already spelled out: 6
  // for "A\x1B0", 51 of x and 3 dots.
  const std::string name = "A\\x1B0" + std::string(60 - 3 - 6, 'x') + "...";
  EXPECT_EQ(text.substr(0, text.find('\n')),
            name +
                " will show 0.00 in finance programs instead of MYM's 1.00: finance programs "
                "import some of its records in their own way. Choose Options > Make MYM's "
                "Balances Arrive and export again.");
  // Seven accounts less the four shown leave 3.
  EXPECT_NE(text.find("\nAnd 3 more accounts (Files > Save Report lists them all).\n"
                      "0 of 7 accounts arrive with MYM's balance in finance programs."),
            std::string::npos);
}

TEST(ReadFindingsTextTest, SaysHowManyAndShowsTheFirstFewWithTheirLines) {
  Findings findings;
  for (std::size_t line = 3; line < 10; ++line) {
    findings.push_back({FindingKind::kCut, "reg.csv", line, "the payee was cut"});
  }
  findings[1].line = 0;
  findings[2].what = "a bell \a rang";
  EXPECT_EQ(ReadFindingsText("/tmp/reg.csv", findings),
            "7 things noticed while reading /tmp/reg.csv:\n"
            "line 3: the payee was cut\n"
            "the payee was cut\n"
            "line 5: a bell \\x07 rang\n"
            "line 6: the payee was cut\n"
            "line 7: the payee was cut\n"
            "and 2 more (Files > Save Report lists them all)");
  // The heading names the path passed in, not the file in the findings, and turns to the singular
  // for one.
  findings.resize(1);
  EXPECT_EQ(ReadFindingsText("reg.csv", findings),
            "1 thing noticed while reading reg.csv:\nline 3: the payee was cut");
}

// No command-line terms and no system error texts reach a person.
TEST(ReadFindingsTextTest, SaysWhatWasLeftOutInWords) {
  // The first message is reworded as a sentence of its own; the other two keep their form and lose
  // only "behind" or "dropped". The quoted value stays in each.
  const Findings findings = {
      {FindingKind::kDropped, "r.csv", 4, "Text behind the last comma dropped: 'N...'"},
      {FindingKind::kDropped, "r.csv", 5, "Text behind the closing quote of Payee dropped: 'x'"},
      {FindingKind::kDropped, "r.csv", 6,
       "A value beyond the 7 columns of an entry line dropped: 'y'"}};
  EXPECT_EQ(ReadFindingsText("r.csv", findings),
            "3 things noticed while reading r.csv:\n"
            "line 4: Text after the last comma of the line is in no column and was left out: "
            "'N...'\n"
            "line 5: Text after the closing quote of Payee left out: 'x'\n"
            "line 6: A value beyond the 7 columns of an entry line left out: 'y'");
}

// The part up to the colon, with the file's name, is kept and only the system's text after it is
// replaced.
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
