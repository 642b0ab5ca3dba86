// The main window driven as a user drives it: buttons, list selections, file dialogs, menus,
// keys. Checks what the window shows, which buttons it offers and what it writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "shell/tests/session.h"

namespace pellucor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

const std::vector<std::string> kSampleAccountLines = {
    "Household Checking - 1234-5678",  "Rainy Day Savings - 8765-4321",
    "Gold Card - 4000 1234 5678 9010", "Wallet - ",
    "Retirement 401K - RT-0042",       "House - ",
};

// Date, payee padded to 30, payment padded to 9, deposit padded to 9.
const std::vector<std::string> kHouseholdLoadedLines = {
    "12/01/97 - Opening Balance                            2,000.00 ",
    "12/03/97 - Grocer                          45.20               ",
    "12/15/97 - Employer Inc                               1,600.00 ",
    "12/18/97 - City Power & Light              87.33               ",
    "12/20/97 - Landlord, Inc.                  1,250.00            ",
    "12/22/97 - Transfer to Savings             100.00              ",
    "1/2/98 - Bank Charge                     6.90                ",
};

// Date, payee with a filler up to 31, payment and deposit right-aligned in 7.
const std::vector<std::string> kHouseholdViewedLines = {
    "12/01/97 - Opening Balance                           2,000.00",
    "12/03/97 - Grocer                             45.20         ",
    "12/15/97 - Employer Inc                              1,600.00",
    "12/18/97 - City Power & Light                 87.33         ",
    "12/20/97 - Landlord, Inc.                   1,250.00         ",
    "12/22/97 - Transfer to Savings               100.00         ",
    "1/2/98 - Bank Charge                         6.90         ",
};

const std::vector<std::string> kGoldCardLoadedLines = {
    "11/28/97 - Bookshop                        23.95               ",
    "12/05/97 - Hardware Store                  288.45              ",
    "12/10/97 - Payment - Thank You                        0.00     ",
};

const std::vector<std::string> kWalletLoadedLines = {
    "12/02/97 - ATM Withdrawal                             60.00    ",
    "12/03/97 - Coffee Shop                     20.00               ",
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An account list or a register with one record more than a 16-bit count holds: it reads, but
// the reader refuses it.
std::string TooManyAccounts() {
  std::string text = "\"Account List\",\"12/31/97\"\r\n\"Name\",\"Number\"\r\n";
  for (int i = 0; i <= 65535; ++i) {
    text += "\"A\",\"1\",\"*Cash\",\r\n";
  }
  return text;
}

std::string TooManyEntries() {
  std::string text = "\"Big\",\"Register\"\r\n\"Num\",\"Date\"\r\n";
  for (int i = 0; i <= 65535; ++i) {
    text += "\"\",\"1/2/98\",\"P\",\"\",\"1.00\",\"\",\"\",\r\n";
  }
  return text;
}

// A file that exists but that the readers refuse: it holds a NUL byte.
std::string Broken(const TempDir& dir) {
  std::string path = dir / "broken.csv";
  WriteFile(path, std::string("\"Account List\",\"\"\r\nH2\r\n\"A") + '\0' + "\",\r\n");
  return path;
}

// A register that cannot be read: its first line is a register's (of no account of the samples),
// then a NUL byte.
std::string BrokenRegister(const TempDir& dir) {
  std::string path = dir / "broken-register.csv";
  WriteFile(path, std::string("\"Nobody\",\"Register\"\r\nH2\r\n\"A") + '\0' + "\",\r\n");
  return path;
}

using WindowTest = Session;

TEST_F(WindowTest, OpensWithItsSixControlsInPlaceAndOnlyLoadAccountsEnabled) {
  for (const PlacedControl& control : kControlLayout) {
    SCOPED_TRACE(control.text);
    const HWND hwnd = Control(control.id);
    ASSERT_NE(hwnd, NULLHANDLE);
    EXPECT_EQ(pm::test::WindowText(hwnd), control.text);
    EXPECT_TRUE(pm::test::IsVisible(hwnd));
    const RECTL rect = pm::test::WindowRect(hwnd);
    EXPECT_EQ(rect.xLeft, control.rect.xLeft);
    EXPECT_EQ(rect.yBottom, control.rect.yBottom);
    EXPECT_EQ(rect.xRight, control.rect.xRight);
    EXPECT_EQ(rect.yTop, control.rect.yTop);
  }
  EXPECT_EQ(Buttons(), "E---");
  EXPECT_THAT(Accounts(), IsEmpty());
  EXPECT_THAT(Register(), IsEmpty());
  EXPECT_TRUE(pm::test::IsFixedPitch(Control(kIdAccountList)));
  EXPECT_TRUE(pm::test::IsFixedPitch(Control(kIdRegisterList)));
}

TEST_F(WindowTest, PaintsItsBackgroundLightBlue) {
  const pm::test::Pixels pixels = pm::test::Grab(hwndClient);
  ASSERT_GT(pixels.width, 20);
  ASSERT_GT(pixels.height, 20);
  // Corners and a point left of the accounts list: no control covers them.
  EXPECT_EQ(pixels.At(2, 2), 0xE9F2FAu);
  EXPECT_EQ(pixels.At(pixels.width - 3, 2), 0xE9F2FAu);
  EXPECT_EQ(pixels.At(10, pixels.height - 120), 0xE9F2FAu);
}

TEST_F(WindowTest, ShowsItsTitleAndOneWindowListEntry) {
  EXPECT_EQ(pm::test::WindowText(hwndFrame), "Pellucor");
  EXPECT_STREQ(szAppName, "Pellucor");
  const auto& entries = pm::test::SwitchEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].hwnd, hwndFrame);
  EXPECT_EQ(entries[0].title, "Pellucor");
}

TEST_F(WindowTest, WholeRoadOnTheSamplesListsEveryStepAndExportsWhatTheConverterWrites) {
  LoadAccounts();
  EXPECT_THAT(Accounts(), ElementsAreArray(kSampleAccountLines));
  EXPECT_EQ(Buttons(), "----");

  Select(0);  // Household Checking, no register yet
  EXPECT_EQ(Buttons(), "-E--");
  NextFileDialogChooses(Sample("household-checking.csv"));
  Press(kIdLoadTransactions);
  EXPECT_THAT(Register(), ElementsAreArray(kHouseholdLoadedLines));
  EXPECT_EQ(Buttons(), "--EE");

  Select(2);  // Gold Card
  EXPECT_THAT(Register(), IsEmpty());
  EXPECT_EQ(Buttons(), "-E-E");
  NextFileDialogChooses(Sample("gold-card.csv"));
  Press(kIdLoadTransactions);
  EXPECT_THAT(Register(), ElementsAreArray(kGoldCardLoadedLines));
  EXPECT_EQ(Buttons(), "--EE");

  Select(3);  // Wallet
  EXPECT_EQ(Buttons(), "-E-E");
  NextFileDialogChooses(Sample("wallet.csv"));
  Press(kIdLoadTransactions);
  EXPECT_THAT(Register(), ElementsAreArray(kWalletLoadedLines));

  Select(0);  // back to an account with entries
  EXPECT_THAT(Register(), IsEmpty());
  EXPECT_EQ(Buttons(), "--EE");
  Press(kIdViewTransactions);
  EXPECT_THAT(Register(), ElementsAreArray(kHouseholdViewedLines));
  EXPECT_EQ(Buttons(), "--EE");
  Press(kIdViewTransactions);  // View again appends the same lines once more
  EXPECT_THAT(Register(), ElementsAreArray(Concat(kHouseholdViewedLines, kHouseholdViewedLines)));

  Select(1);  // Rainy Day Savings: no register
  EXPECT_EQ(Buttons(), "-E-E");

  pm::test::ClearRecords();
  const std::string qif = PathOf("export.qif");
  NextFileDialogChooses(qif);
  Press(kIdExportQif);
  EXPECT_EQ(Buttons(), "-E-E");
  const auto& boxes = pm::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The box leads with what the check of the table found that the user must act on: each
  // account that will not arrive as MYM shows it, and why; then that the file was written.
  EXPECT_EQ(boxes[0].text,
            "Household Checking will show 2,050.57 in finance programs instead of MYM's "
            "2,110.57: another account's register holds a transfer that its own register does "
            "not. Choose Options > Make MYM's Balances Arrive and export again.\n"
            "Rainy Day Savings will show 100.00 in finance programs instead of MYM's 5,000.00: "
            "its register was not converted. Load its register, or choose Options > Make MYM's "
            "Balances Arrive, and export again.\n"
            "Retirement 401K will not show the same balance in all finance programs (MYM: "
            "18,250.00): its register was not converted. Load its register, or choose Options > "
            "Make MYM's Balances Arrive, and export again.\n"
            "House will not show the same balance in all finance programs (MYM: 120,000.00): its "
            "register was not converted. Load its register, or choose Options > Make MYM's "
            "Balances Arrive, and export again.\n"
            "2 of 6 accounts arrive with MYM's balance in finance programs.\n\n"
            "Export of QIF file " +
                qif + " is complete");
  EXPECT_EQ(boxes[0].caption, "QIF Export Results");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_INFORMATION);
  EXPECT_EQ(boxes[0].parent, HWND_DESKTOP);
  EXPECT_EQ(boxes[0].owner, hwndClient);
  EXPECT_EQ(boxes[0].id, 0u);

  const std::string written = ReadFile(qif);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written, ConvertWithCommandLine(PathOf("converter.qif")));

  EXPECT_THAT(file_dialog_titles_,
              ElementsAre("Open MYM File", "Open MYM Transaction File", "Open MYM Transaction File",
                          "Open MYM Transaction File", "Select QIF Export File"));
}

TEST_F(WindowTest, ViewAfterLoadAppendsTheViewedLinesBelowTheLoadedOnes) {
  LoadAccounts();
  LoadRegister(0, Sample("household-checking.csv"));
  Press(kIdViewTransactions);
  EXPECT_THAT(Register(), ElementsAreArray(Concat(kHouseholdLoadedLines, kHouseholdViewedLines)));
  EXPECT_EQ(Buttons(), "--EE");
}

TEST_F(WindowTest, CancelInEachFileDialogChangesNothing) {
  NextFileDialogCancels();
  Press(kIdLoadAccounts);
  EXPECT_EQ(Buttons(), "E---");
  EXPECT_THAT(Accounts(), IsEmpty());
  EXPECT_EQ(mymL, nullptr);

  LoadAccounts();
  ASSERT_EQ(usMYMLCount, 6u);
  Select(0);
  NextFileDialogCancels();
  Press(kIdLoadTransactions);
  EXPECT_EQ(Buttons(), "-E--");
  EXPECT_THAT(Register(), IsEmpty());
  EXPECT_EQ(mymL[0].usMYMAcctNum, 0u);

  NextFileDialogChooses(Sample("household-checking.csv"));
  Press(kIdLoadTransactions);
  pm::test::ClearRecords();
  NextFileDialogCancels();
  Press(kIdExportQif);
  EXPECT_EQ(Buttons(), "--EE");
  EXPECT_THAT(pm::test::MessageBoxes(), IsEmpty());
  EXPECT_THAT(Register(), ElementsAreArray(kHouseholdLoadedLines));

  EXPECT_THAT(file_dialog_titles_,
              ElementsAre("Open MYM File", "Open MYM File", "Open MYM Transaction File",
                          "Open MYM Transaction File", "Select QIF Export File"));
}

TEST_F(WindowTest, LoadAndViewWithNoAccountSelectedChangeNothing) {
  LoadAccounts();
  ASSERT_EQ(Buttons(), "----");

  // The dialog still comes first; with no selection the chosen file is not read.
  NextFileDialogChooses(Sample("household-checking.csv"));
  Command(kIdLoadTransactions);
  Command(kIdViewTransactions);
  EXPECT_THAT(file_dialog_titles_, ElementsAre("Open MYM File", "Open MYM Transaction File"));
  EXPECT_EQ(Buttons(), "----");
  EXPECT_THAT(Register(), IsEmpty());
  for (std::uint16_t i = 0; i < usMYMLCount; ++i) {
    EXPECT_EQ(mymL[i].usMYMAcctNum, 0u);
    EXPECT_EQ(mymL[i].mymaccount, nullptr);
  }
}

TEST_F(WindowTest, SelectionChangeEmptiesTheRegisterListEvenWhenNothingEndsUpSelected) {
  LoadAccounts();
  LoadRegister(0, Sample("household-checking.csv"));
  ASSERT_EQ(Register().size(), kHouseholdLoadedLines.size());

  // The selection is taken away and the list reports the change.
  const HWND accounts = Control(kIdAccountList);
  WinSendMsg(accounts, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(FALSE));
  WinSendMsg(hwndClient, WM_CONTROL, MPFROM2SHORT(kIdAccountList, LN_SELECT), accounts);
  pm::test::ProcessEvents();
  EXPECT_THAT(Register(), IsEmpty());
  EXPECT_EQ(Buttons(), "--EE");

  // A notification other than a selection, or from the other list, changes nothing.
  Select(0);
  Press(kIdViewTransactions);
  WinSendMsg(hwndClient, WM_CONTROL, MPFROM2SHORT(kIdAccountList, LN_ENTER), accounts);
  WinSendMsg(hwndClient, WM_CONTROL, MPFROM2SHORT(kIdRegisterList, LN_SELECT),
             Control(kIdRegisterList));
  EXPECT_THAT(Register(), ElementsAreArray(kHouseholdViewedLines));
}

TEST_F(WindowTest, AccountListWithoutAccountsDisablesLoadForGood) {
  const std::string empty = PathOf("empty.csv");
  WriteFile(empty, "\"Account List\",\"12/31/97\"\r\n\"Name\",\"Number\"\r\n");
  LoadAccounts(empty);
  EXPECT_EQ(Buttons(), "----");
  EXPECT_THAT(Accounts(), IsEmpty());
  EXPECT_THAT(pm::test::MessageBoxes(), IsEmpty());
}

TEST_F(WindowTest, RegisterWithoutEntriesStillEnablesViewAndExport) {
  const std::string empty = PathOf("empty.csv");
  WriteFile(empty, "\"Wallet\",\"Register\"\r\n\"Num\",\"Date\"\r\n");
  LoadAccounts();
  LoadRegister(3, empty);
  EXPECT_EQ(Buttons(), "--EE");
  EXPECT_THAT(Register(), IsEmpty());
  EXPECT_THAT(pm::test::MessageBoxes(), IsEmpty());
}

TEST_F(WindowTest, ListLinesCarryTheFileBytesUnchanged) {
  const std::string accounts = PathOf("accounts.csv");
  // Code page 850: "Caf\x82" is "Café", "\x9C" the pound sign.
  WriteFile(accounts,
            "\"Account List\",\"12/31/97\"\r\n\"Name\",\"Number\"\r\n"
            "\"Caf\x82 Fund\",\"\x9C"
            "12\",\"*Cash\",\"\",\"\",\"0\",\"\",\"\",\"0\",\"\",\"\",\"\",\"0\",\r\n");
  LoadAccounts(accounts);
  EXPECT_THAT(Accounts(), ElementsAre("Caf\x82 Fund - \x9C"
                                      "12"));
  // Shown as code page 850, since the bytes are not UTF-8.
  EXPECT_THAT(pm::test::ShownItems(Control(kIdAccountList)),
              ElementsAre("Caf\u00e9 Fund - \u00a312"));
  EXPECT_STREQ(mymL[0].Account_Name, "Caf\x82 Fund");
}

// Only a command sent past the disabled button reaches a second load. The table is replaced (the
// old one released); list lines beyond the new table select nothing.
TEST_F(WindowTest, SecondAccountListReplacesTheTableAndOldLinesSelectNothing) {
  const std::string one = PathOf("one.csv");
  WriteFile(one, "\"Account List\",\"\"\r\n\"Name\"\r\n\"Solo\",\"9\",\"*Cash\",\r\n");
  LoadAccounts();
  LoadRegister(0, Sample("household-checking.csv"));
  NextFileDialogChooses(one);
  Command(kIdLoadAccounts);
  ASSERT_EQ(usMYMLCount, 1u);
  EXPECT_EQ(mymL[0].usMYMAcctNum, 0u);
  EXPECT_THAT(Accounts(), ElementsAreArray(Concat(kSampleAccountLines, {"Solo - 9"})));

  Select(3);  // a line of the first list: no account of the new table
  EXPECT_THAT(Register(), IsEmpty());
  EXPECT_EQ(Buttons(), "--EE");
  Press(kIdViewTransactions);
  EXPECT_THAT(Register(), IsEmpty());
}

// An account list that cannot be read: the user is told which and why, and may try again.
TEST_F(WindowTest, UnreadableAccountListIsReportedAndLoadStaysAvailable) {
  const std::string broken = Broken(temp_);
  const std::string too_big = PathOf("too-big.csv");
  WriteFile(too_big, TooManyAccounts());
  for (const std::string& path : {broken, too_big}) {
    SCOPED_TRACE(path);
    pm::test::ClearRecords();
    LoadAccounts(path);
    const auto& boxes = pm::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0].text, HasSubstr(path));
    EXPECT_THAT(boxes[0].text, HasSubstr("could not be read"));
    EXPECT_EQ(boxes[0].caption, "Pellucor");
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ERROR);
    EXPECT_EQ(Buttons(), "E---");
    EXPECT_THAT(Accounts(), IsEmpty());
    EXPECT_EQ(mymL, nullptr);
  }
  LoadAccounts();
  EXPECT_THAT(Accounts(), ElementsAreArray(kSampleAccountLines));
}

// A register that cannot be read: reported, and the account and the buttons stay as they were.
TEST_F(WindowTest, UnreadableRegisterIsReportedAndNothingChanges) {
  const std::string broken = BrokenRegister(temp_);
  const std::string too_big = PathOf("too-big.csv");
  WriteFile(too_big, TooManyEntries());
  LoadAccounts();
  ASSERT_EQ(usMYMLCount, 6u);
  LoadRegister(0, Sample("household-checking.csv"));
  Select(1);  // an account without a register
  ASSERT_EQ(Buttons(), "-E-E");

  for (const std::string& path : {broken, too_big}) {
    SCOPED_TRACE(path);
    pm::test::ClearRecords();
    Select(1);
    NextFileDialogChooses(path);
    Press(kIdLoadTransactions);
    ASSERT_EQ(pm::test::MessageBoxes().size(), 1u);
    EXPECT_THAT(pm::test::MessageBoxes()[0].text, HasSubstr(path));
    EXPECT_EQ(pm::test::MessageBoxes()[0].style, MB_OK | MB_ERROR);
    EXPECT_EQ(Buttons(), "-E-E");
    EXPECT_THAT(Register(), IsEmpty());
    EXPECT_EQ(mymL[1].usMYMAcctNum, 0u);

    // An account that has a register keeps it.
    Select(0);
    NextFileDialogChooses(path);
    Command(kIdLoadTransactions);
    EXPECT_EQ(Buttons(), "--EE");
    EXPECT_THAT(Register(), IsEmpty());
    ASSERT_EQ(mymL[0].usMYMAcctNum, 7u);
    EXPECT_STREQ(mymL[0].mymaccount[6].Payee, "Bank Charge");
  }
}

// The completion box appears only when the file was written; otherwise an error box says why.
TEST_F(WindowTest, ExportThatCannotWriteIsReportedNotCompleted) {
  // Folders that exist but take no new file, not even from root.
  const std::string targets[] = {"/proc/pellucor-export.qif", "/sys/pellucor-export.qif"};
  LoadAccounts();
  LoadRegister(0, Sample("household-checking.csv"));
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    pm::test::ClearRecords();
    NextFileDialogChooses(target);
    Press(kIdExportQif);
    const auto& boxes = pm::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0].text, HasSubstr(target));
    EXPECT_THAT(boxes[0].text, ::testing::Not(HasSubstr("is complete")));
    EXPECT_THAT(boxes[0].text,
                ::testing::MatchesRegex("The QIF file (.|\n)*was not written\\.\n.+"));
    EXPECT_EQ(boxes[0].caption, "QIF Export Results");
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ERROR);
    EXPECT_EQ(boxes[0].owner, hwndClient);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(Buttons(), "--EE");
  }
  // The longest names a folder takes are written (the new file's temporary name fits too).
  const std::string longest = PathOf(std::string(251, 'q') + ".qif");
  EXPECT_TRUE(ExportQifToPath(hwndClient, longest));
  EXPECT_EQ(ReadFile(longest).rfind("!Option:AutoSwitch\r\n", 0), 0u);
}

// An export never replaces a file the table was read from (by any name that leads to it), nor a
// read-only file: an error box names both files, and every file stays as it was.
TEST_F(WindowTest, ExportRefusesTheLoadedFilesAndReadOnlyTargets) {
  const std::string accounts = PathOf("accounts.csv");
  const std::string checking = PathOf("checking.csv");
  const std::string wallet = PathOf("wallet.csv");
  WriteFile(accounts, ReadFile(Sample("accounts.csv")));
  WriteFile(checking, ReadFile(Sample("household-checking.csv")));
  WriteFile(wallet, ReadFile(Sample("wallet.csv")));
  std::filesystem::create_symlink(wallet, PathOf("wallet-link.qif"));
  const std::string read_only = PathOf("read-only.qif");
  WriteFile(read_only, "kept");
  std::filesystem::permissions(read_only, std::filesystem::perms::owner_read);
  LoadAccounts(accounts);
  LoadRegister(0, checking);
  LoadRegister(3, wallet);
  struct Case {
    std::string target;
    std::string reason;
  };
  const Case cases[] = {
      {accounts, "cannot write '" + accounts + "': it is the input '" + accounts + "'"},
      {checking, "cannot write '" + checking + "': it is the input '" + checking + "'"},
      {PathOf("wallet-link.qif"),
       "cannot write '" + PathOf("wallet-link.qif") + "': it is the input '" + wallet + "'"},
      {read_only, "'" + read_only + "' is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    pm::test::ClearRecords();
    NextFileDialogChooses(c.target);
    Press(kIdExportQif);
    const auto& boxes = pm::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0].text, HasSubstr("was not written"));
    EXPECT_THAT(boxes[0].text, HasSubstr(c.reason));
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ERROR);
  }
  EXPECT_EQ(ReadFile(accounts), ReadFile(Sample("accounts.csv")));
  EXPECT_EQ(ReadFile(checking), ReadFile(Sample("household-checking.csv")));
  EXPECT_EQ(ReadFile(wallet), ReadFile(Sample("wallet.csv")));
  EXPECT_EQ(ReadFile(read_only), "kept");
  EXPECT_TRUE(ExportQifToPath(hwndClient, PathOf("export.qif")));
}

// A path that does not come from the file dialog (a dropped file, a path given at start-up) takes
// the same doing steps as the buttons: the same lines, buttons, boxes and file, and no dialog.
TEST_F(WindowTest, PathStepsDoWhatTheButtonsDoWithoutAFileDialog) {
  bool file_dialog_opened = false;
  pm::test::OnNextModal([&](HWND modal) {
    file_dialog_opened = WinWindowFromID(modal, DID_FILENAME_ED) != NULLHANDLE;
  });

  ASSERT_TRUE(LoadAccountsFromPath(hwndClient, Sample("accounts.csv")));
  EXPECT_THAT(Accounts(), ElementsAreArray(kSampleAccountLines));
  EXPECT_EQ(Buttons(), "----");

  // The account need not be selected: its line is selected first.
  ASSERT_TRUE(LoadRegisterFromPath(hwndClient, 2, Sample("gold-card.csv")));
  EXPECT_THAT(Register(), ElementsAreArray(kGoldCardLoadedLines));
  EXPECT_EQ(Buttons(), "--EE");
  ASSERT_TRUE(LoadRegisterFromPath(hwndClient, 0, Sample("household-checking.csv")));
  EXPECT_THAT(Register(), ElementsAreArray(kHouseholdLoadedLines));  // the list was emptied
  ASSERT_TRUE(LoadRegisterFromPath(hwndClient, 3, Sample("wallet.csv")));
  EXPECT_THAT(Register(), ElementsAreArray(kWalletLoadedLines));
  EXPECT_THAT(pm::test::MessageBoxes(), IsEmpty());

  // An index beyond the table is refused and changes nothing.
  const Status beyond = LoadRegisterFromPath(hwndClient, 6, Sample("wallet.csv"));
  EXPECT_FALSE(beyond);
  EXPECT_THAT(beyond.message, HasSubstr("no account 6"));
  EXPECT_THAT(Register(), ElementsAreArray(kWalletLoadedLines));

  const std::string qif = PathOf("export.qif");
  ASSERT_TRUE(ExportQifToPath(hwndClient, qif));
  ASSERT_EQ(pm::test::MessageBoxes().size(), 1u);
  EXPECT_THAT(pm::test::MessageBoxes()[0].text,
              EndsWith("2 of 6 accounts arrive with MYM's balance in finance programs.\n\nExport "
                       "of QIF file " +
                       qif + " is complete"));
  EXPECT_EQ(ReadFile(qif), ConvertWithCommandLine(PathOf("converter.qif")));
  EXPECT_FALSE(file_dialog_opened);
}

// Exports that once ended the program in the check (a balance of 10^5000): the window keeps
// what it loaded and its box tells the check. A file that the export replaces and that had
// another name is told in the same box.
TEST_F(WindowTest, HostileFiguresAndAnotherNameOfTheTargetAreToldInTheExportBox) {
  const std::string accounts = PathOf("accounts.csv");
  WriteFile(accounts,
            "\"Account List\",\"12/31/97\"\r\nH2\r\n\"Bank\",\"1\",\"*Checking\",\"\",\"\",\"1\","
            "\"\",\"\",\"1e5000\",\"\",\"\",\"\",\"\",\r\n");
  const std::string bank = PathOf("bank.csv");
  WriteFile(bank,
            "\"Bank\",\"Register\"\r\nH2\r\n\"\",\"1/1/98\",\"Payee\",\"\",\"\",\"10\","
            "\"1e5000\",\r\n");
  ASSERT_TRUE(LoadAccountsFromPath(hwndClient, accounts));
  ASSERT_TRUE(LoadRegisterFromPath(hwndClient, 0, bank));
  const std::size_t boxes_before = pm::test::MessageBoxes().size();
  const std::string qif = PathOf("export.qif");
  WriteFile(qif, "old");
  std::filesystem::create_hard_link(qif, PathOf("other.qif"));
  ASSERT_TRUE(ExportQifToPath(hwndClient, qif));
  ASSERT_EQ(pm::test::MessageBoxes().size(), boxes_before + 1);
  EXPECT_THAT(pm::test::MessageBoxes().back().text,
              ::testing::AllOf(
                  StartsWith("Bank will show 10.00 in finance programs; MYM's figure for it is "
                             "too large to compare."),
                  HasSubstr("0 of 1 account arrives with MYM's balance in finance programs.\n\n"
                            "Export of QIF file " +
                            qif + " is complete\n'" + qif +
                            "' had 1 other name (a hard link), which keeps the old content")));
  EXPECT_THAT(Accounts(), ElementsAre("Bank - 1"));
}

// A load in which the reader noticed something shows one box with the first findings; the
// samples show none.
TEST_F(WindowTest, ALoadWithFindingsFromReadingShowsThemInOneBox) {
  ASSERT_TRUE(LoadAccountsFromPath(hwndClient, Sample("accounts.csv")));
  EXPECT_THAT(pm::test::MessageBoxes(), IsEmpty());
  const std::string path = PathOf("wallet.csv");
  std::string text = "\"Wallet\",\"Register\"\r\nH2\r\n";
  for (int i = 0; i < 7; ++i) {
    text += "\"\",\"1/1/98\",\"Payee\",\"\",\"$" + std::to_string(i) + "\",\"\",\"\",\r\n";
  }
  WriteFile(path, text);
  ASSERT_TRUE(LoadRegisterFromPath(hwndClient, 3, path));
  const auto& boxes = pm::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  std::string shown = "7 things noticed while reading " + path + ":\n";
  for (int i = 0; i < 5; ++i) {
    const std::string amount = "'$" + std::to_string(i) + "'";
    shown += "line " + std::to_string(i + 3) + ": Payment " + amount;
    shown += " read as 0.00, ignoring " + amount + "\n";
  }
  EXPECT_EQ(boxes[0].text, shown + "and 2 more (Files > Save Report lists them all)");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_WARNING);
  EXPECT_EQ(mymL[3].usMYMAcctNum, 7u);
}

// Each doing step reports a failure both in its box and to its caller, and changes nothing.
TEST_F(WindowTest, PathStepsReturnTheFailureTheyShow) {
  const std::string missing = PathOf("missing.csv");
  const Status accounts = LoadAccountsFromPath(hwndClient, missing);
  EXPECT_FALSE(accounts);
  EXPECT_EQ(Buttons(), "E---");

  ASSERT_TRUE(LoadAccountsFromPath(hwndClient, Sample("accounts.csv")));
  const Status reg = LoadRegisterFromPath(hwndClient, 1, missing);
  EXPECT_FALSE(reg);
  EXPECT_EQ(mymL[1].usMYMAcctNum, 0u);
  EXPECT_EQ(Buttons(), "-E--");

  ASSERT_TRUE(LoadRegisterFromPath(hwndClient, 0, Sample("household-checking.csv")));
  const std::string unwritable = "/proc/pellucor-export.qif";
  const Status exported = ExportQifToPath(hwndClient, unwritable);
  EXPECT_FALSE(exported);

  const auto& boxes = pm::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  // In words for a person: the system's "No such file or directory" is said as what it means.
  EXPECT_THAT(boxes[0].text, HasSubstr(PersonWords(accounts.message)));
  EXPECT_THAT(boxes[1].text, HasSubstr(PersonWords(reg.message)));
  EXPECT_THAT(boxes[0].text, HasSubstr("it is not there"));
  EXPECT_THAT(boxes[0].text, Not(HasSubstr("No such file or directory")));
  EXPECT_THAT(boxes[2].text, HasSubstr(PersonWords(exported.message)));
  EXPECT_THAT(boxes[2].text, HasSubstr(unwritable));
}

// The pointer that the register list saw whenever lines arrived.
std::vector<HPOINTER> pointers_at_insert;
PFNWP register_list_proc = nullptr;

MRESULT PointerRecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == LM_INSERTITEM || msg == LM_INSERTMULTITEMS) {
    pointers_at_insert.push_back(WinQueryPointer(HWND_DESKTOP));
  }
  return register_list_proc(hwnd, msg, mp1, mp2);
}

// The busy pointer shows while a command works, and is gone before any box waits for the user.
TEST_F(WindowTest, BusyPointerWhileACommandWorksNeverOverABox) {
  const HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
  const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  ASSERT_NE(wait, arrow);
  pointers_at_insert.clear();
  register_list_proc = WinSubclassWindow(Control(kIdRegisterList), PointerRecordingProc);

  LoadAccounts();
  LoadRegister(0, Sample("household-checking.csv"));
  Press(kIdViewTransactions);
  EXPECT_THAT(pointers_at_insert, ElementsAre(wait, wait));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);

  std::vector<HPOINTER> at_boxes;
  const auto record_pointer = [&at_boxes](HWND) {
    at_boxes.push_back(WinQueryPointer(HWND_DESKTOP));
  };
  Select(1);
  NextFileDialogChooses(Broken(temp_));
  pm::test::OnNextModal(record_pointer);  // the error box
  Press(kIdLoadTransactions);
  NextFileDialogChooses(PathOf("export.qif"));
  pm::test::OnNextModal(record_pointer);  // the completion box
  Press(kIdExportQif);
  EXPECT_THAT(at_boxes, ElementsAre(arrow, arrow));
  EXPECT_EQ(pm::test::MessageBoxes().size(), 2u);
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
}

// The export dialog's file type list offers the formats, QIF selected; the one chosen is what is
// written (what pellucor-convert --format writes), its extension added to a bare name.
TEST_F(WindowTest, ExportDialogOffersTheFormatsAndWritesTheOneChosen) {
  LoadAccounts();
  LoadRegister(0, Sample("household-checking.csv"));
  LoadRegister(2, Sample("gold-card.csv"));
  LoadRegister(3, Sample("wallet.csv"));
  struct Case {
    LONG type;  // the line chosen in the type list
    std::string file;
    std::string box;
    std::string format;
  };
  const Case cases[] = {
      {1, "export.journal", "Export of journal ", "hledger"},
      {2, "export.beancount", "Export of beancount file ", "beancount"},
      {0, "export.qif", "Export of QIF file ", "qif"},
  };
  for (const Case& c : cases) {
    pm::test::ClearRecords();
    std::vector<std::string> types;
    LONG selected_at_start = -2;
    std::string pattern;  // the name field once the type is chosen
    pm::test::OnNextModal([&](HWND dialog) {
      const HWND list = WinWindowFromID(dialog, DID_FILTER_CB);
      types = pm::test::ListItems(list);
      selected_at_start = static_cast<SHORT>(
          SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
      pm::test::SelectItem(list, c.type);
      pm::test::ProcessEvents();
      pattern = pm::test::WindowText(WinWindowFromID(dialog, DID_FILENAME_ED));
      pm::test::ChooseFile(dialog, PathOf("export"));
    });
    Press(kIdExportQif);
    EXPECT_THAT(types, ElementsAre("QIF file (*.qif)", "hledger/ledger journal (*.journal)",
                                   "beancount file (*.beancount)"));
    EXPECT_EQ(selected_at_start, 0) << "QIF is selected when the dialog opens";
    EXPECT_THAT(pattern,
                EndsWith(std::string("*") + std::filesystem::path(c.file).extension().string()))
        << "the type chosen lists its files";
    const auto& boxes = pm::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.format;
    EXPECT_THAT(boxes[0].text, HasSubstr(c.box + PathOf(c.file) + " is complete\n(" +
                                         std::filesystem::path(c.file).extension().string() +
                                         " was added to the name given)"));
    const std::string written = ReadFile(PathOf(c.file));
    ASSERT_FALSE(written.empty()) << c.format;
    // The window's comments name a register by its file name, as its boxes do.
    std::string converted =
        ConvertWithCommandLine(PathOf("converter-" + c.file), " --format " + c.format);
    const std::string folder = Sample("");
    for (std::size_t at; (at = converted.find(folder)) != std::string::npos;) {
      converted.erase(at, folder.size());
    }
    EXPECT_EQ(written, converted) << c.format;
  }
}

// A name typed without an extension gets ".qif", and the completion box names the real file.
TEST_F(WindowTest, ExportAddsQifToANameWithoutExtensionAndSaysSo) {
  LoadAccounts();
  LoadRegister(0, Sample("household-checking.csv"));
  pm::test::ClearRecords();
  NextFileDialogChooses(PathOf("export"));
  Press(kIdExportQif);
  const auto& boxes = pm::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_THAT(boxes[0].text, EndsWith("\n\nExport of QIF file " + PathOf("export.qif") +
                                      " is complete\n(.qif was added to the name given)"));
  EXPECT_FALSE(ReadFile(PathOf("export.qif")).empty());
  EXPECT_FALSE(std::filesystem::exists(PathOf("export")));
}

// An existing file is replaced only after Yes; No (the default) asks for another name.
TEST_F(WindowTest, ExportAsksBeforeReplacingAnExistingFile) {
  const std::string target = PathOf("export.qif");
  WriteFile(target, "keep me");
  LoadAccounts();
  LoadRegister(0, Sample("household-checking.csv"));
  pm::test::ClearRecords();

  // No: the dialog comes again; cancelling it leaves the file alone.
  NextFileDialogChooses(target);
  pm::test::OnNextModal([](HWND box) { pm::test::PressButton(box, MBID_NO); });
  NextFileDialogCancels();
  Press(kIdExportQif);
  ASSERT_EQ(pm::test::MessageBoxes().size(), 1u);
  const auto question = pm::test::MessageBoxes()[0];
  EXPECT_EQ(question.text, "Replace '" + target + "'?");
  EXPECT_EQ(question.style & (MB_YESNO | MB_DEFBUTTON2), MB_YESNO | MB_DEFBUTTON2);
  EXPECT_EQ(question.owner, hwndClient);
  EXPECT_EQ(ReadFile(target), "keep me");

  // A box closed without an answer is a No as well; then another name is written.
  pm::test::ClearRecords();
  NextFileDialogChooses(PathOf("export"));  // becomes export.qif, which exists
  pm::test::OnNextModal([](HWND) {});       // the question, left unanswered
  NextFileDialogChooses(PathOf("other.qif"));
  Press(kIdExportQif);
  ASSERT_EQ(pm::test::MessageBoxes().size(), 2u);
  EXPECT_EQ(pm::test::MessageBoxes()[0].text, "Replace '" + target + "'?");
  EXPECT_THAT(pm::test::MessageBoxes()[1].text,
              EndsWith("\n\nExport of QIF file " + PathOf("other.qif") + " is complete"));
  EXPECT_EQ(ReadFile(target), "keep me");

  // Yes: replaced.
  pm::test::ClearRecords();
  NextFileDialogChooses(target);
  pm::test::OnNextModal([](HWND box) { pm::test::PressButton(box, MBID_YES); });
  Press(kIdExportQif);
  ASSERT_EQ(pm::test::MessageBoxes().size(), 2u);
  EXPECT_THAT(pm::test::MessageBoxes()[1].text,
              EndsWith("\n\nExport of QIF file " + target + " is complete"));
  EXPECT_EQ(ReadFile(target), ReadFile(PathOf("other.qif")));
  // Two loads, then 2 + 2 + 1 export dialogs.
  EXPECT_EQ(file_dialog_titles_.size(), 7u);
  EXPECT_THAT(std::vector<std::string>(file_dialog_titles_.begin() + 2, file_dialog_titles_.end()),
              ::testing::Each(std::string("Select QIF Export File")));
}

// Wherever the focus was and however the dialog or box closed, the keys then work on the accounts
// list.
TEST_F(WindowTest, FocusReturnsToTheAccountsListAfterEveryDialogAndBox) {
  const HWND accounts = Control(kIdAccountList);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), accounts) << "at the start";
  const auto from_button = [](ULONG id) {
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, Control(id)));
    pm::test::ProcessEvents();
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), Control(id));
  };

  from_button(kIdLoadAccounts);
  NextFileDialogCancels();
  Press(kIdLoadAccounts);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), accounts) << "after a cancelled dialog";

  from_button(kIdLoadAccounts);
  NextFileDialogChooses(Broken(temp_));
  Press(kIdLoadAccounts);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), accounts) << "after an error box";

  from_button(kIdLoadAccounts);
  LoadAccounts();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), accounts) << "after a chosen file";

  Select(0);
  from_button(kIdLoadTransactions);
  pm::test::OnNextModal([](HWND dialog) {
    // A double-click on the file in the list chooses it.
    const HWND entry = WinWindowFromID(dialog, DID_FILENAME_ED);
    WinSetWindowText(entry, Sample("household-checking.csv").c_str());
    WinSendMsg(dialog, WM_CONTROL, MPFROM2SHORT(DID_FILES_LB, LN_ENTER),
               WinWindowFromID(dialog, DID_FILES_LB));
  });
  Press(kIdLoadTransactions);
  ASSERT_EQ(Register().size(), kHouseholdLoadedLines.size());
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), accounts) << "after a double-click in the dialog";

  from_button(kIdExportQif);
  NextFileDialogChooses(PathOf("export.qif"));
  Press(kIdExportQif);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), accounts) << "after the completion box";

  from_button(kIdViewTransactions);
  pm::test::Key(hwndFrame, VK_F1);
  pm::test::ProcessEvents();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), accounts) << "after the instructions box";

  from_button(kIdViewTransactions);
  pm::test::OnNextModal([](HWND dialog) { pm::test::Key(dialog, VK_NEWLINE); });
  pm::test::ActivateMenuItem(hwndFrame, kCmdProductInformation);
  pm::test::ProcessEvents();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), accounts) << "after the product information";
}

// Enter presses the push button that has the focus, as the space bar does.
TEST_F(WindowTest, EnterPressesTheFocusedButton) {
  for (const ULONG key : {VK_NEWLINE, VK_ENTER, VK_SPACE}) {
    SCOPED_TRACE(key);
    file_dialog_titles_.clear();
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, Control(kIdLoadAccounts)));
    NextFileDialogCancels();
    pm::test::Key(Control(kIdLoadAccounts), key);
    pm::test::ProcessEvents();
    EXPECT_THAT(file_dialog_titles_, ElementsAre("Open MYM File"));
  }
}

// The product information opens over the middle of the main window, whole on its screen, at its
// own size.
TEST_F(WindowTest, ProductInformationOpensOverTheMainWindow) {
  RECTL dialog{};
  pm::test::OnNextModal([&dialog](HWND shown) {
    dialog = pm::test::WindowRect(shown);
    pm::test::PressButton(shown, DID_OK);
  });
  pm::test::ActivateMenuItem(hwndFrame, kCmdProductInformation);
  pm::test::ProcessEvents();
  const RECTL frame = pm::test::WindowRect(hwndFrame);
  const RECTL desktop = pm::test::DesktopRect();
  ASSERT_GT(dialog.xRight - dialog.xLeft, 100);
  ASSERT_GT(dialog.yTop - dialog.yBottom, 100);
  EXPECT_NEAR(dialog.xLeft + dialog.xRight, frame.xLeft + frame.xRight, 4);
  EXPECT_NEAR(dialog.yBottom + dialog.yTop, frame.yBottom + frame.yTop, 60);
  EXPECT_GE(dialog.xLeft, desktop.xLeft);
  EXPECT_GE(dialog.yBottom, desktop.yBottom);
  EXPECT_LE(dialog.xRight, desktop.xRight);
  EXPECT_LE(dialog.yTop, desktop.yTop);
}

TEST_F(WindowTest, InstructionsComeFromF1AndTheMenu) {
  for (bool from_key : {true, false}) {
    SCOPED_TRACE(from_key ? "F1" : "menu");
    pm::test::ClearRecords();
    if (from_key) {
      pm::test::Key(hwndFrame, VK_F1);
    } else {
      pm::test::ActivateMenuItem(hwndFrame, kCmdInstructions);
    }
    pm::test::ProcessEvents();
    const auto& boxes = pm::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No instructions yet, you are on your own.");
    EXPECT_EQ(boxes[0].caption, "Pellucor");
    EXPECT_EQ(boxes[0].id, 1u);
    EXPECT_EQ(boxes[0].style, MB_OK | MB_INFORMATION | MB_MOVEABLE);
    EXPECT_EQ(boxes[0].parent, HWND_DESKTOP);
    EXPECT_EQ(boxes[0].owner, hwndClient);
    EXPECT_FALSE(pm::test::QuitPosted());
  }
}

TEST_F(WindowTest, MenuShowsF3BesideExitAndNoKeyBesideInstructions) {
  const std::vector<std::string> texts = pm::test::MenuTexts(hwndFrame);
  bool exit_seen = false;
  bool instructions_seen = false;
  for (const std::string& text : texts) {
    if (text.find("xit") != std::string::npos) {
      exit_seen = true;
      EXPECT_THAT(text, HasSubstr("F3"));
    }
    if (text.find("Instructions") != std::string::npos) {
      instructions_seen = true;
      EXPECT_THAT(text, ::testing::Not(HasSubstr("F1")));
    }
  }
  EXPECT_TRUE(exit_seen);
  EXPECT_TRUE(instructions_seen);
}

enum class QuitWay { kF3, kMenuExit, kCloseFrame };

std::string Name(QuitWay way) {
  switch (way) {
    case QuitWay::kF3:
      return "F3";
    case QuitWay::kMenuExit:
      return "MenuExit";
    case QuitWay::kCloseFrame:
      return "CloseFrame";
  }
  return "";
}

void PrintTo(QuitWay way, std::ostream* os) {
  *os << Name(way);
}

class QuitTest : public Session, public ::testing::WithParamInterface<QuitWay> {};

TEST_P(QuitTest, EndsTheMessageLoopAndReleasesTheTable) {
  LoadAccounts();
  LoadRegister(0, Sample("household-checking.csv"));
  switch (GetParam()) {
    case QuitWay::kF3:
      pm::test::Key(hwndFrame, VK_F3);
      break;
    case QuitWay::kMenuExit:
      pm::test::ActivateMenuItem(hwndFrame, kCmdExit);
      break;
    case QuitWay::kCloseFrame:
      pm::test::CloseFrame(hwndFrame);
      break;
  }
  pm::test::ProcessEvents();
  ASSERT_TRUE(pm::test::QuitPosted());
  RunMessageLoop();  // retrieves WM_QUIT and returns
  ReleaseAccountTable();
  EXPECT_EQ(mymL, nullptr);
  EXPECT_EQ(usMYMLCount, 0u);
  // Nor is anything kept of where the released records came from.
  EXPECT_TRUE(Loaded().inputs().empty());
  EXPECT_EQ(Loaded().origin().account_list.name, "");
  EXPECT_TRUE(Loaded().origin().registers.empty());
}

INSTANTIATE_TEST_SUITE_P(AllWays, QuitTest,
                         ::testing::Values(QuitWay::kF3, QuitWay::kMenuExit, QuitWay::kCloseFrame),
                         [](const ::testing::TestParamInfo<QuitWay>& way) {
                           return Name(way.param);
                         });

TEST_F(WindowTest, ProductInformationClosesOnEnterOrOkButNotOnEscape) {
  for (bool with_enter : {true, false}) {
    SCOPED_TRACE(with_enter ? "Enter" : "OK button");
    bool shown = false;
    bool open_after_escape = false;
    bool open_after_close = true;
    std::string title;
    pm::test::OnNextModal([&](HWND dialog) {
      shown = true;
      title = pm::test::WindowText(dialog);
      pm::test::Key(dialog, VK_ESC);
      pm::test::ProcessEvents();
      open_after_escape = pm::test::IsVisible(dialog);
      if (with_enter) {
        pm::test::Key(dialog, VK_ENTER);
      } else {
        pm::test::PressButton(dialog, DID_OK);
      }
      pm::test::ProcessEvents();
      open_after_close = pm::test::IsVisible(dialog);
    });
    pm::test::ActivateMenuItem(hwndFrame, kCmdProductInformation);
    pm::test::ProcessEvents();
    EXPECT_TRUE(shown);
    EXPECT_EQ(title, "Quorvane - Product Information");
    EXPECT_TRUE(open_after_escape);
    EXPECT_FALSE(open_after_close);
  }
}

}  // namespace
}  // namespace pellucor::testing
