// The window takes a whole export at once: several registers in one file dialog, every register
// of the list's folder, files dropped on it; each register goes to the account its first line
// names, and one box says what went where. And a window that forgives: a file that is not an
// account list is loaded only after Yes, a misspelt name is said in the dialog, the lists grow
// with the window, and the whole report can be saved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/report.h"
#include "shell/tests/session.h"
#include "testing/other_user.h"

namespace pellucor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace fs = std::filesystem;

// The entries of each account: what the samples' registers hold once placed.
std::vector<std::uint16_t> EntryCounts() {
  std::vector<std::uint16_t> counts;
  for (std::uint16_t i = 0; i < usMYMLCount; ++i) {
    counts.push_back(mymL[i].usMYMAcctNum);
  }
  return counts;
}

const std::vector<std::uint16_t> kSamplesPlaced = {7, 0, 3, 2, 0, 0};

// A copy of the samples in a folder of the test's own, with room for more files.
class WholeExport : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    for (const char* name :
         {"accounts.csv", "household-checking.csv", "gold-card.csv", "wallet.csv"}) {
      fs::copy_file(Sample(name), dir_ / name);
    }
  }
  std::string In(const std::string& name) const { return dir_ / name; }

  // The next file dialog: the files of these lines of its file list are chosen at once.
  void NextFileDialogChoosesLines(const std::vector<LONG>& lines) {
    pm::test::OnNextModal([lines](HWND dialog) {
      const HWND files = WinWindowFromID(dialog, DID_FILES_LB);
      for (LONG line : lines) {
        pm::test::SelectItem(files, line);
      }
      pm::test::PressButton(dialog, DID_OK);
    });
  }
};

TEST_F(WholeExport, SeveralRegistersChosenAtOnceGoWhereTheirFirstLinesSay) {
  WriteFile(dir_ / "notes.csv", "Shopping list\r\n");
  LoadAccounts(In("accounts.csv"));
  Select(1);  // Rainy Day Savings: the dialog is open to any account without a register
  pm::test::ClearRecords();
  // The folder's files in name order: accounts, gold-card, household-checking, notes, wallet.
  NextFileDialogChoosesLines({1, 2, 3, 4});
  Press(kIdLoadTransactions);
  EXPECT_EQ(EntryCounts(), kSamplesPlaced);
  const auto& boxes = pm::test::MessageBoxes();
  ASSERT_THAT(boxes, SizeIs(1));
  EXPECT_EQ(boxes[0].text,
            "Loaded 3 registers:\n"
            "gold-card.csv into Gold Card: 3 entries\n"
            "household-checking.csv into Household Checking: 7 entries\n"
            "wallet.csv into Wallet: 2 entries\n\n"
            "Left out:\n"
            "'notes.csv' is not an MYM register: its first line does not name an account "
            "(\"NAME\",\"Register\")");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_WARNING | MB_MOVEABLE);
  EXPECT_EQ(Buttons(), "--EE");
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Control(kIdAccountList));
}

TEST_F(WholeExport, TheMenuCommandLoadsEveryRegisterOfTheListsFolder) {
  // A register of an account that has its own already is left out, and so is one of no account.
  WriteFile(dir_ / "visa.csv", "\"Visa\",\"Register\"\r\nH2\r\n");
  LoadAccounts(In("accounts.csv"));
  LoadRegister(3, In("wallet.csv"));
  pm::test::ClearRecords();
  pm::test::ActivateMenuItem(hwndFrame, kCmdLoadFolderRegisters);
  pm::test::ProcessEvents();
  EXPECT_EQ(EntryCounts(), kSamplesPlaced);
  const auto& boxes = pm::test::MessageBoxes();
  ASSERT_THAT(boxes, SizeIs(1));
  EXPECT_EQ(boxes[0].text,
            "Loaded 2 registers:\n"
            "gold-card.csv into Gold Card: 3 entries\n"
            "household-checking.csv into Household Checking: 7 entries\n\n"
            "Left out:\n"
            "'wallet.csv': Wallet has its register already (wallet.csv)\n"
            "'visa.csv' is the register of 'Visa', which is no account of the list; the accounts "
            "without a register: 'Rainy Day Savings', 'Retirement 401K' and 'House'");

  // Before any account list there is nothing to place the registers on.
  ReleaseAccountTable();
  pm::test::ClearRecords();
  EXPECT_EQ(LoadRegistersOfListFolder(hwndClient), 0u);
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
  EXPECT_THAT(pm::test::MessageBoxes()[0].text, HasSubstr("Load the account list first"));
}

// A folder dropped on the window: its account list, then its registers, each where it belongs;
// the QIF written then is the command line's for the same folder.
TEST_F(WholeExport, AFolderDroppedOnTheWindowLoadsTheWholeExport) {
  pm::test::DropFiles(hwndClient, {dir_.string()});
  pm::test::ProcessEvents();
  ASSERT_EQ(usMYMLCount, 6u);
  EXPECT_EQ(EntryCounts(), kSamplesPlaced);
  EXPECT_EQ(Buttons(), "--EE");  // the account loaded last is selected
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
  EXPECT_THAT(pm::test::MessageBoxes()[0].text, HasSubstr("Loaded 3 registers:"));

  // Files dropped once the list is loaded: registers only.
  pm::test::ClearRecords();
  pm::test::DropFiles(hwndClient, {In("wallet.csv")});
  pm::test::ProcessEvents();
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
  EXPECT_EQ(pm::test::MessageBoxes()[0].text,
            "No register was loaded.\n\nLeft out:\n'wallet.csv': Wallet has its register already "
            "(wallet.csv)");
}

TEST_F(WholeExport, RegistersDroppedWithoutTheOneListAskForItFirst) {
  pm::test::DropFiles(hwndClient, {In("wallet.csv"), In("gold-card.csv")});
  pm::test::ProcessEvents();
  EXPECT_EQ(mymL, nullptr);
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
  EXPECT_EQ(pm::test::MessageBoxes()[0].text,
            "Drop the account list first, or together with its registers.");
  EXPECT_EQ(Buttons(), "E---");

  // Two account lists among the files: the person is asked to drop one.
  pm::test::ClearRecords();
  fs::copy_file(Sample("accounts.csv"), dir_ / "copy.csv");
  pm::test::DropFiles(hwndClient, {dir_.string()});
  pm::test::ProcessEvents();
  EXPECT_EQ(mymL, nullptr);
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
  EXPECT_EQ(pm::test::MessageBoxes()[0].text,
            "These files are all account lists; drop one of them:\naccounts.csv\ncopy.csv");
}

// The register chosen for the selected account names another one in its first line: a question,
// Yes (the default) for the account it names, No for the selected one, Cancel for nothing.
TEST_F(WholeExport, ARegisterOfAnotherAccountIsAskedAbout) {
  LoadAccounts(In("accounts.csv"));
  struct Case {
    ULONG answer;
    std::vector<std::uint16_t> counts;
  };
  const Case cases[] = {
      {MBID_CANCEL, {0, 0, 0, 0, 0, 0}},
      {MBID_NO, {0, 0, 2, 0, 0, 0}},  // into Gold Card, as asked
      {MBID_YES, {0, 0, 0, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ReleaseAccountTable();
    WinSendMsg(Control(kIdAccountList), LM_DELETEALL, MPVOID, MPVOID);
    ASSERT_TRUE(LoadAccountsFromPath(hwndClient, In("accounts.csv")));
    pm::test::ClearRecords();
    Select(2);  // Gold Card
    NextFileDialogChooses(In("wallet.csv"));
    pm::test::OnNextModal([&](HWND box) { pm::test::PressButton(box, c.answer); });
    Press(kIdLoadTransactions);
    ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
    EXPECT_EQ(pm::test::MessageBoxes()[0].text,
              "wallet.csv is the register of Wallet, its first line says, not of Gold Card.\n\n"
              "Load it into Wallet? (No loads it into Gold Card all the same.)");
    EXPECT_EQ(pm::test::MessageBoxes()[0].style, MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE);
    EXPECT_EQ(EntryCounts(), c.counts);
  }
}

// In a folder that others may write to (here sticky and shared, as /tmp), a register that
// another user owns is never taken silently: left out where the user's own file serves its
// account, asked about (No the default) where it is the only candidate.
TEST_F(WholeExport, AnotherUsersRegisterInASharedFolderIsAskedAboutOrLeftOut) {
  const OtherUser other = Nobody();
  if (!other.why_not.empty()) {
    GTEST_SKIP() << other.why_not;
  }
  fs::permissions(dir_, fs::perms::all | fs::perms::sticky_bit);
  ASSERT_EQ(::chown(In("wallet.csv").c_str(), other.uid, other.gid), 0);
  const std::string planted = "'" + In("wallet.csv") + "': it belongs to 'nobody' (uid " +
                              std::to_string(other.uid) + "), in the folder '" + dir_.string() +
                              "', which other users may write to";
  LoadAccounts(In("accounts.csv"));
  pm::test::ClearRecords();
  pm::test::ActivateMenuItem(hwndFrame, kCmdLoadFolderRegisters);  // the question goes unanswered
  pm::test::ProcessEvents();
  EXPECT_EQ(EntryCounts(), std::vector<std::uint16_t>({7, 0, 3, 0, 0, 0}));
  auto boxes = pm::test::MessageBoxes();
  ASSERT_THAT(boxes, SizeIs(2));
  EXPECT_THAT(boxes[0].text, HasSubstr(planted));
  EXPECT_THAT(boxes[0].text, HasSubstr("\n\nRead it anyway?"));
  EXPECT_EQ(boxes[0].style, MB_YESNO | MB_DEFBUTTON2 | MB_WARNING | MB_MOVEABLE);
  EXPECT_THAT(boxes[1].text, HasSubstr("Left out:\ncannot read " + planted));

  // Yes reads it.
  pm::test::ClearRecords();
  pm::test::OnNextModal([](HWND box) { pm::test::PressButton(box, MBID_YES); });
  pm::test::DropFiles(hwndClient, {In("wallet.csv")});
  pm::test::ProcessEvents();
  EXPECT_EQ(EntryCounts(), kSamplesPlaced);

  // Beside the user's own register of Wallet, it is left out without a question.
  ReleaseAccountTable();
  WinSendMsg(Control(kIdAccountList), LM_DELETEALL, MPVOID, MPVOID);
  fs::copy_file(Sample("wallet.csv"), dir_ / "my-wallet.csv");
  ASSERT_TRUE(LoadAccountsFromPath(hwndClient, In("accounts.csv")));
  pm::test::ClearRecords();
  pm::test::ActivateMenuItem(hwndFrame, kCmdLoadFolderRegisters);
  pm::test::ProcessEvents();
  EXPECT_EQ(EntryCounts(), kSamplesPlaced);
  boxes = pm::test::MessageBoxes();
  ASSERT_THAT(boxes, SizeIs(1));
  EXPECT_THAT(boxes[0].text, HasSubstr("my-wallet.csv into Wallet: 2 entries"));
  EXPECT_THAT(boxes[0].text, HasSubstr("Left out:\ncannot read " + planted));
}

// A file that is not an account list (a QIF chosen by mistake) is not loaded silently: No leaves
// everything as it was, Load MYM Accounts still offered; Yes loads it.
TEST_F(WholeExport, AFileThatIsNoAccountListIsLoadedOnlyAfterYes) {
  const std::string qif = In("old.qif");
  WriteFile(qif, "!Option:AutoSwitch\r\n!Account\r\nNCash\r\nTCash\r\n^\r\n");
  LoadAccounts(qif);  // the question is closed unanswered: No, the default
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
  EXPECT_EQ(pm::test::MessageBoxes()[0].text,
            "old.qif\n\nThis does not look like an MYM account list: load it anyway?");
  EXPECT_EQ(pm::test::MessageBoxes()[0].style, MB_YESNO | MB_DEFBUTTON2 | MB_QUERY | MB_MOVEABLE);
  EXPECT_EQ(mymL, nullptr);
  EXPECT_THAT(Accounts(), IsEmpty());
  EXPECT_EQ(Buttons(), "E---");

  NextFileDialogChooses(qif);
  pm::test::OnNextModal([](HWND box) { pm::test::PressButton(box, MBID_YES); });
  Press(kIdLoadAccounts);
  EXPECT_THAT(Accounts(), ElementsAre(" - ", " - ", " - "));  // its lines read as accounts
  EXPECT_EQ(Buttons(), "----");
}

// A name typed wrong is said on the dialog's own line; the dialog stays open and nothing is read.
TEST_F(WholeExport, AMisspeltNameIsSaidInTheFileDialog) {
  std::string said;
  pm::test::OnNextModal([&](HWND dialog) {
    pm::test::ChooseFile(dialog, In("acounts.csv"));
    said = pm::test::WindowText(WinWindowFromID(dialog, DID_MESSAGE_TXT));
    pm::test::ChooseFile(dialog, In("accounts.csv"));
  });
  Press(kIdLoadAccounts);
  EXPECT_EQ(said, "There is no file acounts.csv in " + dir_.string() + ".");
  EXPECT_THAT(pm::test::MessageBoxes(), IsEmpty());
  EXPECT_EQ(usMYMLCount, 6u);
}

// The whole report, as the command line writes it for the same files.
TEST_F(WholeExport, TheWholeReportCanBeSavedFromTheWindow) {
  pm::test::DropFiles(hwndClient, {dir_.string()});
  pm::test::ProcessEvents();
  const std::string report = In("report.txt");
  pm::test::ClearRecords();
  NextFileDialogChooses(report);
  pm::test::ActivateMenuItem(hwndFrame, kCmdSaveReport);
  pm::test::ProcessEvents();
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
  EXPECT_EQ(pm::test::MessageBoxes()[0].text, "The report has been saved as " + report + ".");
  // The command line's report, its lines wrapped to fit 100 columns.
  EXPECT_EQ(ReadFile(report), WrappedLines(ReadFile(fs::path(PELLUCOR_SOURCE_DIR) / "cli" /
                                                    "testdata" / "samples-report.txt"),
                                           kReportColumns));
}

// At the layout size the controls keep their places (see the fit tests); made larger, the lists
// take the room, the register list most of the width, and the buttons and labels move with them.
TEST_F(WholeExport, TheListsGrowWithTheWindow) {
  const RECTL frame = pm::test::WindowRect(hwndFrame);
  pm::test::ResizeWindow(hwndFrame, frame.xRight - frame.xLeft + 300,
                         frame.yTop - frame.yBottom + 100);
  pm::test::ProcessEvents();
  const RECTL client = pm::test::WindowRect(hwndClient);
  const LONG wider = client.xRight - client.xLeft - 920;
  const LONG higher = client.yTop - client.yBottom - 560;
  ASSERT_GT(wider, 200);
  ASSERT_GT(higher, 50);
  const auto rect = [](ULONG id) { return pm::test::WindowRect(Control(id)); };
  EXPECT_EQ(rect(kIdAccountList).xRight - rect(kIdAccountList).xLeft, 300 + wider / 3);
  EXPECT_EQ(rect(kIdRegisterList).xRight - rect(kIdRegisterList).xLeft, 300 + wider - wider / 3);
  EXPECT_EQ(rect(kIdRegisterList).yTop - rect(kIdRegisterList).yBottom, 400 + higher);
  EXPECT_EQ(rect(kIdRegisterList).xLeft, 590 + wider / 3);
  EXPECT_EQ(rect(kIdLoadTransactions).xLeft, 330 + wider / 3);
  EXPECT_EQ(rect(kIdLoadTransactions).yBottom, 375 + higher);
  EXPECT_EQ(rect(kIdLoadAccounts).xLeft, 35);
  EXPECT_EQ(rect(kIdRegisterLabel).yBottom, 504 + higher);
  EXPECT_EQ(rect(kIdAccountsLabel).yBottom, rect(kIdAccountList).yTop + 4);

  // Back at the layout size, everything is where the layout puts it.
  pm::test::ResizeWindow(hwndFrame, frame.xRight - frame.xLeft, frame.yTop - frame.yBottom);
  pm::test::ProcessEvents();
  for (const PlacedControl& control : kControlLayout) {
    SCOPED_TRACE(control.text);
    const RECTL placed = rect(control.id);
    EXPECT_EQ(placed.xLeft, control.rect.xLeft);
    EXPECT_EQ(placed.yTop, control.rect.yTop);
    EXPECT_EQ(placed.xRight, control.rect.xRight);
  }
}

}  // namespace
}  // namespace pellucor::testing
