// The Options menu: the program the QIF file is for, one at a time, and whether MYM's balances
// are made to arrive there. The export then writes what pellucor-convert writes with --for and
// --balances mym, its box speaks of that program, and the loaded table stays as read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/tests/session.h"

namespace pellucor::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::SizeIs;

constexpr ULONG kProgramItems[] = {kCmdForGeneric, kCmdForGnuCash, kCmdForSkrooge, kCmdForKMyMoney,
                                   kCmdForHomeBank};

// A box without its last line, which names the file written.
std::string WithoutTheFile(const std::string& box) {
  return box.substr(0, box.find("Export of"));
}

class Options : public Session {
 protected:
  // The samples' account list and its three registers.
  void LoadSamples() {
    ASSERT_TRUE(LoadAccountsFromPath(hwndClient, Sample("accounts.csv")));
    ASSERT_TRUE(LoadRegisterFromPath(hwndClient, 0, Sample("household-checking.csv")));
    ASSERT_TRUE(LoadRegisterFromPath(hwndClient, 2, Sample("gold-card.csv")));
    ASSERT_TRUE(LoadRegisterFromPath(hwndClient, 3, Sample("wallet.csv")));
    pm::test::ClearRecords();
  }

  // The program items checked, as "-X---", and the balances item.
  static std::string Checked() {
    std::string marks;
    for (const ULONG id : kProgramItems) {
      marks += WinIsMenuItemChecked(hwndFrame, id) ? 'X' : '-';
    }
    return marks + (WinIsMenuItemChecked(hwndFrame, kCmdBalancesMym) ? " balances" : "");
  }

  // Exports to path and returns the text of the one box it shows.
  std::string Export(const std::string& path) {
    pm::test::ClearRecords();
    EXPECT_TRUE(ExportQifToPath(hwndClient, path));
    const auto& boxes = pm::test::MessageBoxes();
    EXPECT_THAT(boxes, SizeIs(1));
    return boxes.empty() ? "" : boxes[0].text;
  }
};

TEST_F(Options, OneProgramIsCheckedAtATimeAndTheBalancesOnTheirOwn) {
  EXPECT_EQ(Checked(), "X----");
  EXPECT_EQ(Chosen().program, Program::kGeneric);
  EXPECT_FALSE(Chosen().balances_mym);

  pm::test::ActivateMenuItem(hwndFrame, kCmdForGnuCash);
  EXPECT_EQ(Checked(), "-X---");
  pm::test::ActivateMenuItem(hwndFrame, kCmdForGnuCash);  // chosen again, it stays chosen
  EXPECT_EQ(Checked(), "-X---");
  pm::test::ActivateMenuItem(hwndFrame, kCmdBalancesMym);
  EXPECT_EQ(Checked(), "-X--- balances");
  pm::test::ActivateMenuItem(hwndFrame, kCmdForHomeBank);
  EXPECT_EQ(Checked(), "----X balances");
  EXPECT_EQ(Chosen().program, Program::kHomeBank);
  EXPECT_TRUE(Chosen().balances_mym);
  pm::test::ActivateMenuItem(hwndFrame, kCmdBalancesMym);
  pm::test::ActivateMenuItem(hwndFrame, kCmdForSkrooge);
  EXPECT_EQ(Checked(), "--X--");
  EXPECT_EQ(Chosen().program, Program::kSkrooge);
  EXPECT_FALSE(Chosen().balances_mym);
}

TEST_F(Options, TheChoiceLastsForTheRunOnly) {
  pm::test::ActivateMenuItem(hwndFrame, kCmdForKMyMoney);
  pm::test::ActivateMenuItem(hwndFrame, kCmdBalancesMym);
  ReleaseAccountTable();
  EndProgram();
  pm::test::Reset();
  ASSERT_TRUE(StartProgram());
  pm::test::ProcessEvents();
  EXPECT_EQ(Checked(), "X----");
  EXPECT_EQ(Chosen().program, Program::kGeneric);
  EXPECT_FALSE(Chosen().balances_mym);
}

TEST_F(Options, AnExportForGnuCashSaysWhatGnuCashWillShow) {
  LoadSamples();
  pm::test::ActivateMenuItem(hwndFrame, kCmdForGnuCash);
  const std::string qif = PathOf("gnucash.qif");
  const std::string box = Export(qif);
  // Rainy Day Savings has no register: GnuCash makes it of the transfer the checking account
  // makes into it.
  EXPECT_THAT(box, HasSubstr("Rainy Day Savings will show 100.00 in GnuCash instead of MYM's "
                             "5,000.00: its register was not converted."));
  EXPECT_THAT(box, HasSubstr("\nHouse will not appear in GnuCash (MYM: 120,000.00): its register "
                             "was not converted. Load its register, or choose Options > Make "
                             "MYM's Balances Arrive, and export again.\n2 of 6 accounts arrive "
                             "with MYM's balance in GnuCash.\n\nExport of QIF file " +
                             qif + " is complete"));
  EXPECT_THAT(box, Not(HasSubstr("split")));
  EXPECT_THAT(box, Not(HasSubstr("skrooge")));
  EXPECT_THAT(box, Not(HasSubstr("balances arrive")));
  // The file is what --for gnucash writes: without --balances, the QIF file as always.
  EXPECT_EQ(ReadFile(qif), ConvertWithCommandLine(PathOf("cli.qif"), " --for gnucash"));
  EXPECT_EQ(ReadFile(qif), ConvertWithCommandLine(PathOf("generic.qif")));

  // The report speaks of GnuCash alone.
  const std::string report = PathOf("report.txt");
  ASSERT_TRUE(SaveReportToPath(hwndClient, report));
  EXPECT_THAT(ReadFile(report), HasSubstr("GnuCash"));
  EXPECT_THAT(ReadFile(report), Not(HasSubstr("skrooge")));
}

TEST_F(Options, ExportsThatMakeTheBalancesArriveWriteTheSameFileEachTime) {
  LoadSamples();
  pm::test::ActivateMenuItem(hwndFrame, kCmdForGnuCash);
  pm::test::ActivateMenuItem(hwndFrame, kCmdBalancesMym);
  const std::string first = PathOf("first.qif");
  const std::string second = PathOf("second.qif");
  const std::string box = Export(first);
  EXPECT_THAT(box, HasSubstr("To make MYM's balances arrive, "));
  EXPECT_THAT(box, HasSubstr("(Files > Save Report lists each)"));
  // Every account arrives there with MYM's balance, those given opening records too.
  EXPECT_THAT(box, HasSubstr("All 6 accounts arrive with MYM's balances in GnuCash."));
  EXPECT_EQ(WithoutTheFile(Export(second)), WithoutTheFile(box));
  EXPECT_EQ(ReadFile(second), ReadFile(first));
  const std::string expected =
      ConvertWithCommandLine(PathOf("cli.qif"), " --for gnucash --balances mym");
  EXPECT_EQ(ReadFile(first), expected);
  EXPECT_NE(expected, ConvertWithCommandLine(PathOf("generic.qif")));
  // The loaded table stays as read: Rainy Day Savings still has no register to view.
  EXPECT_EQ(mymL[1].usMYMAcctNum, 0);

  // The report lists what was added, and saving it changes no later export.
  const std::string report = PathOf("report.txt");
  ASSERT_TRUE(SaveReportToPath(hwndClient, report));
  EXPECT_THAT(ReadFile(report), HasSubstr("added"));
  EXPECT_EQ(WithoutTheFile(Export(PathOf("third.qif"))), WithoutTheFile(box));
  EXPECT_EQ(ReadFile(PathOf("third.qif")), expected);

  // Without the balances the file is the QIF file as always again.
  pm::test::ActivateMenuItem(hwndFrame, kCmdBalancesMym);
  Export(PathOf("plain.qif"));
  EXPECT_EQ(ReadFile(PathOf("plain.qif")), ConvertWithCommandLine(PathOf("generic.qif")));
}

TEST_F(Options, GenericChosenAgainGivesTheBoxAndFileAsAlways) {
  LoadSamples();
  const std::string before = Export(PathOf("before.qif"));
  pm::test::ActivateMenuItem(hwndFrame, kCmdForSkrooge);
  EXPECT_THAT(Export(PathOf("skrooge.qif")), HasSubstr("in skrooge."));
  pm::test::ActivateMenuItem(hwndFrame, kCmdForGeneric);
  const std::string after = Export(PathOf("before.qif.2"));
  EXPECT_EQ(WithoutTheFile(after), WithoutTheFile(before));
  EXPECT_THAT(after, HasSubstr("accounts arrive with MYM's balance in finance programs.\n\nExport "
                               "of QIF file"));
  EXPECT_EQ(ReadFile(PathOf("before.qif.2")), ReadFile(PathOf("before.qif")));
}

// The box after a journal export and after one that makes MYM's balances arrive, read against
// the report model of the same run: each account the model says will not show MYM's balance has
// its line with the model's figure, and the count is the model's. The samples' journal books every
// balance of MYM's; GnuCash with the balances gets every one too.
TEST_F(Options, TheBoxesOfAJournalAndOfTheBalancesAreTheModels) {
  LoadSamples();
  const auto read_against_model = [&](const std::string& box) {
    const ReportModel model = Loaded().Model();
    const std::string target = TargetName(model);
    for (const AccountReport& account : model.accounts) {
      const std::string line = account.name + " will show " + FormatMoney(account.balance) +
                               " in " + target + " instead of MYM's";
      EXPECT_EQ(box.find(line) != std::string::npos, !account.arrives) << box;
    }
    EXPECT_THAT(box, HasSubstr(model.Arriving() == model.listed
                                   ? "All " + std::to_string(model.listed) + " accounts arrive"
                                   : std::to_string(model.Arriving()) + " of " +
                                         std::to_string(model.listed) + " accounts arrive"));
    EXPECT_THAT(box, HasSubstr("with MYM's balance"));
    for (const char* word : {"split", "finding", "written otherwise", "--", ".csv:"}) {
      EXPECT_THAT(box, Not(HasSubstr(word)));
    }
    return model;
  };
  pm::test::ClearRecords();
  ASSERT_TRUE(ExportToPath(hwndClient, PathOf("samples.journal"), ExportFormat::kHledger));
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
  const std::string journal_box = pm::test::MessageBoxes()[0].text;
  const ReportModel journal = read_against_model(journal_box);
  EXPECT_EQ(journal.Arriving(), 6u);
  EXPECT_THAT(journal_box, HasSubstr("All 6 accounts arrive with MYM's balances in hledger and "
                                     "ledger."));
  EXPECT_THAT(journal_box, Not(HasSubstr("by hand")));

  pm::test::ActivateMenuItem(hwndFrame, kCmdForSkrooge);
  pm::test::ActivateMenuItem(hwndFrame, kCmdBalancesMym);
  const ReportModel balances = read_against_model(Export(PathOf("skrooge.qif")));
  EXPECT_EQ(balances.target, ReportTarget::kProgram);
  EXPECT_TRUE(balances.balances_mym);
}

}  // namespace
}  // namespace pellucor::testing
