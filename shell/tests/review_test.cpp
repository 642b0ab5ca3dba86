// The window as the place to review a migration and correct a mistake: the review of every
// account says what the command line's report says; Start Over and Remove Register undo a wrong
// load without ending the program; a file that is no register is loaded only after Yes; the
// report is saved as a .txt of lines that fit 100 columns, and never over an MYM export; Getting
// Started fits its dialog.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "conversion/report.h"
#include "shell/tests/session.h"

namespace pellucor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace fs = std::filesystem;

class Review : public Session {
 protected:
  std::string In(const std::string& name) const { return dir_ / name; }

  void LoadSampleRegisters() {
    LoadRegister(0, Sample("household-checking.csv"));
    LoadRegister(2, Sample("gold-card.csv"));
    LoadRegister(3, Sample("wallet.csv"));
  }

  // The lines of the review's two lists as it opens, and after selecting account line `select`.
  struct Seen {
    std::vector<std::string> accounts;
    std::string accounts_heading;
    std::vector<std::string> entries;
    std::string entries_heading;
    std::string reason;
    bool whole = true;
  };
  Seen OpenReview(LONG select = -1) {
    Seen seen;
    pm::test::OnNextModal([&](HWND dialog) {
      const HWND accounts = WinWindowFromID(dialog, kIdReviewAccounts);
      const HWND entries = WinWindowFromID(dialog, kIdReviewEntries);
      if (select >= 0) {
        pm::test::SelectItem(accounts, select);
        pm::test::ProcessEvents();
      }
      seen.accounts = pm::test::ShownItems(accounts);
      seen.accounts_heading = pm::test::ListHeading(accounts);
      seen.entries = pm::test::ShownItems(entries);
      seen.entries_heading = pm::test::ListHeading(entries);
      seen.reason = pm::test::WindowText(WinWindowFromID(dialog, kIdReviewReason));
      pm::test::Key(accounts, VK_ESC);
    });
    pm::test::ActivateMenuItem(hwndFrame, kCmdReviewAccounts);
    pm::test::ProcessEvents();
    return seen;
  }
};

std::string Trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string WithoutGroups(std::string money) {
  std::erase(money, ',');
  return money;
}

// One account line of the review: its name and figures, in the columns its heading names.
std::string Figures(const std::string& line) {
  const std::size_t widths[] = {24, 14, 8, 16, 8};
  std::string figures;
  std::size_t at = 0;
  for (const std::size_t width : widths) {
    figures += (figures.empty() ? "" : "|") + WithoutGroups(Trimmed(line.substr(at, width)));
    at += width;
  }
  return figures;
}

// The same from the command line's JSON report, for the program with this key.
std::vector<std::string> FiguresOfJson(const std::string& json, const std::string& key) {
  std::vector<std::string> rows;
  const std::regex account(
      "\\{\"name\": \"([^\"]*)\", \"created\": (true|false)[^\\n]*\\n"
      "(?:     \"mym\": \\{\"balance\": \"([^\"]*)\", \"entries\": ([0-9]+)[^\\n]*\\n)?"
      "(?:     [^\\n]*\\n)*?"  // what it shows, its causes and fixes
      "     \"" +
      key + "\": \\{([^}]*)\\}");
  const std::regex shown(
      "\"appears\": (true|false)(?:, \"balance\": \"([^\"]*)\", \"splits\": "
      "([0-9]+))?");
  for (std::sregex_iterator it(json.begin(), json.end(), account), end; it != end; ++it) {
    const std::smatch& m = *it;
    std::string program = "not predicted|";
    std::smatch figures;
    const std::string part = m[5].str();
    if (std::regex_search(part, figures, shown)) {
      program =
          figures[1] == "false" ? "does not appear|" : figures[2].str() + "|" + figures[3].str();
    }
    rows.push_back(m[1].str() + "|" + m[3].str() + "|" + m[4].str() + "|" + program);
  }
  return rows;
}

// With GnuCash chosen and MYM's balances to arrive, the review shows for every account the
// figures that pellucor-convert --for gnucash --balances mym reports, in the same order.
TEST_F(Review, ItsFiguresAreTheCommandLinesReport) {
  LoadAccounts();
  LoadSampleRegisters();
  Choose({Program::kGnuCash, true});
  const Seen seen = OpenReview();
  const std::string json_path = In("report.json");
  ConvertWithCommandLine(In("out.qif"), " --for gnucash --balances mym --report '" + json_path +
                                            "' --report-format json");
  const std::vector<std::string> expected = FiguresOfJson(ReadFile(json_path), "gnucash");
  ASSERT_THAT(expected, SizeIs(6));
  std::vector<std::string> shown;
  for (const std::string& line : seen.accounts) {
    shown.push_back(Figures(line));
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(Trimmed(seen.accounts_heading.substr(0, 24)), "Account");
  // An account that arrives through records written for it says how many (the JSON's fixes).
  EXPECT_EQ(OpenReview(4).reason,
            "Retirement 401K: as MYM shows it, 18,250.00 in 0 entries; 2 records of the file were "
            "written for it (Save as Report lists each).");
  EXPECT_EQ(OpenReview(2).reason, "Gold Card: as MYM shows it, -312.40 in 3 entries.");

  // Without a program, the rows say what finance programs show, as the check has it.
  Choose({});
  const Seen generic = OpenReview(0);
  ASSERT_THAT(generic.accounts, SizeIs(6));
  EXPECT_EQ(Figures(generic.accounts[0]), "Household Checking|2110.57|7|2050.57|7");
  EXPECT_THAT(generic.reason, ::testing::HasSubstr("Household Checking: finance programs will "
                                                   "show 2,050.57"));
}

// The export dialog's Review Accounts button reviews the type of file chosen there: with the
// hledger journal, every account as pellucor-convert --format hledger's JSON report says hledger
// and ledger show it, and Save as Report saves that journal's report.
TEST_F(Review, FromTheExportDialogItReviewsTheTypeOfFileChosen) {
  LoadAccounts();
  LoadSampleRegisters();
  Choose({Program::kGnuCash, false});  // the Options menu's program is the QIF file's alone
  std::string intro;
  std::vector<std::string> rows;
  pm::test::OnNextModal([&](HWND file_dialog) {
    pm::test::SelectItem(WinWindowFromID(file_dialog, DID_FILTER_CB), 1);
    pm::test::ProcessEvents();
    pm::test::OnNextModal([&](HWND review) {
      intro = pm::test::WindowText(WinWindowFromID(review, kIdReviewText));
      rows = pm::test::ShownItems(WinWindowFromID(review, kIdReviewAccounts));
      NextFileDialogChooses(In("journal-report"));
      pm::test::PressButton(review, kIdReviewSave);
      pm::test::PressButton(review, DID_OK);
    });
    pm::test::PressButton(file_dialog, DID_APPLY_PB);
    pm::test::PressButton(file_dialog, DID_CANCEL);
  });
  Press(kIdExportQif);
  Choose({});
  EXPECT_THAT(intro, ::testing::StartsWith("Each account as MYM shows it and as hledger and "
                                           "ledger will show it from the journal: 6 of 6 agree."));
  // Its Save as Report saves the journal's report.
  EXPECT_EQ(ReadFile(In("journal-report.txt")),
            WrappedLines(ReadFile(fs::path(PELLUCOR_SOURCE_DIR) / "cli" / "testdata" /
                                  "samples-report.hledger.txt"),
                         kReportColumns));
  const std::string json_path = In("report.json");
  ConvertWithCommandLine(In("out.journal"),
                         " --format hledger --report '" + json_path + "' --report-format json");
  const std::string json = ReadFile(json_path);
  const std::regex account(
      "\\{\"name\": \"([^\"]*)\", \"created\"[\\s\\S]*?\"shows\": \\{\"state\": \"figure\", "
      "\"balance\": \"([^\"]*)\"");
  std::vector<std::string> expected;
  for (std::sregex_iterator it(json.begin(), json.end(), account), end; it != end; ++it) {
    expected.push_back((*it)[1].str() + "|" + (*it)[2].str());
  }
  ASSERT_THAT(expected, SizeIs(6));
  std::vector<std::string> shown;  // the account's name and what the journal shows
  for (const std::string& line : rows) {
    std::vector<std::string> fields;
    std::stringstream figures(Figures(line));
    for (std::string field; std::getline(figures, field, '|');) {
      fields.push_back(field);
    }
    ASSERT_THAT(fields, SizeIs(5)) << line;
    shown.push_back(fields[0] + "|" + fields[3]);
  }
  EXPECT_EQ(shown, expected);
}

// What to do about an account that differs is the export box's sentence for it, word for word.
TEST_F(Review, WhatToDoIsWhatTheExportBoxSays) {
  LoadAccounts();
  LoadSampleRegisters();
  std::vector<std::pair<std::string, std::string>> to_do;  // account, what the review says
  for (const LONG row : {0, 1}) {
    const Seen seen = OpenReview(row);
    const std::size_t at = seen.reason.find("To do: ");
    ASSERT_NE(at, std::string::npos) << seen.reason;
    to_do.emplace_back(seen.reason.substr(0, seen.reason.find(':')),
                       seen.reason.substr(at + 7, seen.reason.find('\n', at) - at - 7));
  }
  EXPECT_NE(to_do[0].second, to_do[1].second);
  pm::test::ClearRecords();
  NextFileDialogChooses(In("out.qif"));
  Press(kIdExportQif);
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
  const std::string box = pm::test::MessageBoxes()[0].text;
  for (const auto& [account, sentence] : to_do) {
    const std::size_t line = box.find(account + " will show");
    ASSERT_NE(line, std::string::npos) << account;
    EXPECT_TRUE(box.substr(line, box.find('\n', line) - line).ends_with(" " + sentence))
        << box << "\n"
        << sentence;
  }
}

// Selecting an account shows its entries with both running balances under their headings; the
// first entry whose stated balance the amounts do not give is marked.
TEST_F(Review, AnAccountsEntriesShowBothRunningBalancesAndTheFirstDifference) {
  const std::string odd = In("odd.csv");
  WriteFile(odd,
            "\"Wallet\",\"Register\"\n"
            "\"Num\",\"Date\",\"Payee\",\"Status\",\"Spent\",\"Received\",\"Balance\"\n"
            "\"7\",\"12/01/97\",\"Shop\",\"\",\"1.00\",\"\",\"-1.00\",\n"
            "\"\",\"12/02/97\",\"Bakery\",\"\",\"2.00\",\"\",\"-3.50\",\n"
            "\"\",\"12/03/97\",\"Friend\",\"\",\"\",\"5.00\",\"1.50\",\n");
  LoadAccounts();
  LoadRegister(3, odd);
  const Seen seen = OpenReview(3);
  EXPECT_EQ(seen.entries_heading,
            "Date     Number Payee                    Payment   Deposit MYM balance    Computed");
  EXPECT_THAT(
      seen.entries,
      ElementsAre(
          "12/01/97 7      Shop                        1.00                 -1.00       -1.00",
          "12/02/97        Bakery                      2.00                 -3.50       -3.00 <<",
          "12/03/97        Friend                                5.00        1.50        2.00"));
}

// A wrong file taken as the account list after "load it anyway" is put away by Start Over, and
// Load MYM Accounts works again; with nothing loaded, Start Over asks nothing.
TEST_F(Review, StartOverAfterAWrongListOffersLoadMymAccountsAgain) {
  const std::string qif = In("old.qif");
  WriteFile(qif, "!Option:AutoSwitch\r\n!Account\r\nNCash\r\nTCash\r\n^\r\n");
  NextFileDialogChooses(qif);
  pm::test::OnNextModal([](HWND box) { pm::test::PressButton(box, MBID_YES); });
  Press(kIdLoadAccounts);
  ASSERT_EQ(Buttons(), "----");

  pm::test::ClearRecords();
  pm::test::ActivateMenuItem(hwndFrame, kCmdStartOver);  // the question closed: No, the default
  pm::test::ProcessEvents();
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
  EXPECT_EQ(pm::test::MessageBoxes()[0].style, MB_YESNO | MB_DEFBUTTON2 | MB_QUERY | MB_MOVEABLE);
  EXPECT_THAT(Accounts(), SizeIs(3));

  pm::test::OnNextModal([](HWND box) { pm::test::PressButton(box, MBID_YES); });
  pm::test::ActivateMenuItem(hwndFrame, kCmdStartOver);
  pm::test::ProcessEvents();
  EXPECT_THAT(Accounts(), IsEmpty());
  EXPECT_EQ(Buttons(), "E---");
  EXPECT_EQ(mymL, nullptr);

  LoadAccounts();
  EXPECT_THAT(Accounts(), SizeIs(6));
  LoadSampleRegisters();
  EXPECT_EQ(Buttons(), "--EE");

  pm::test::ClearRecords();
  pm::test::OnNextModal([](HWND box) { pm::test::PressButton(box, MBID_YES); });
  pm::test::ActivateMenuItem(hwndFrame, kCmdStartOver);
  pm::test::ProcessEvents();
  pm::test::ClearRecords();
  pm::test::ActivateMenuItem(hwndFrame, kCmdStartOver);
  pm::test::ProcessEvents();
  EXPECT_THAT(pm::test::MessageBoxes(), IsEmpty());
}

// A register put into the wrong account is removed (after Yes) and the account takes its own:
// the QIF file is the one a clean run writes.
TEST_F(Review, RemoveRegisterThenTheRightOneWritesWhatACleanRunWrites) {
  LoadAccounts();
  Select(2);  // Gold Card, and Wallet's register put into it: the No answer
  NextFileDialogChooses(Sample("wallet.csv"));
  pm::test::OnNextModal([](HWND box) { pm::test::PressButton(box, MBID_NO); });
  Press(kIdLoadTransactions);
  ASSERT_EQ(mymL[2].usMYMAcctNum, 2);

  pm::test::ClearRecords();
  pm::test::ActivateMenuItem(hwndFrame, kCmdRemoveRegister);  // closed: No, nothing removed
  pm::test::ProcessEvents();
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
  EXPECT_EQ(pm::test::MessageBoxes()[0].text,
            "Remove the register wallet.csv (2 entries) from Gold Card?\n\nThe file stays as it "
            "is; Gold Card can then take another register.");
  EXPECT_EQ(mymL[2].usMYMAcctNum, 2);

  pm::test::OnNextModal([](HWND box) { pm::test::PressButton(box, MBID_YES); });
  pm::test::ActivateMenuItem(hwndFrame, kCmdRemoveRegister);
  pm::test::ProcessEvents();
  EXPECT_EQ(mymL[2].usMYMAcctNum, 0);
  EXPECT_THAT(Register(), IsEmpty());
  EXPECT_EQ(Buttons(), "-E--");

  LoadSampleRegisters();
  const std::string qif = In("window.qif");
  NextFileDialogChooses(qif);
  Press(kIdExportQif);
  EXPECT_EQ(ReadFile(qif), ConvertWithCommandLine(In("cli.qif")));

  // An account without a register has none to remove.
  Select(1);
  pm::test::ClearRecords();
  pm::test::ActivateMenuItem(hwndFrame, kCmdRemoveRegister);
  pm::test::ProcessEvents();
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
  EXPECT_EQ(pm::test::MessageBoxes()[0].text, "Rainy Day Savings has no register to remove.");
}

// The account list, a QIF file or a text file chosen as a register is asked about, No the
// default; Yes loads it.
TEST_F(Review, AFileThatIsNoRegisterIsLoadedOnlyAfterYes) {
  WriteFile(In("old.qif"), "!Option:AutoSwitch\r\n!Account\r\nNCash\r\nTCash\r\n^\r\n");
  WriteFile(In("notes.txt"), "Household Checking, to look at again\n12/01/97 2,000.00\n");
  LoadAccounts();
  for (const std::string& path : {Sample("accounts.csv"), In("old.qif"), In("notes.txt")}) {
    SCOPED_TRACE(path);
    pm::test::ClearRecords();
    LoadRegister(0, path);
    ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(1));
    EXPECT_EQ(pm::test::MessageBoxes()[0].text,
              fs::path(path).filename().string() +
                  "\n\nThis does not look like an MYM register: load it anyway?");
    EXPECT_EQ(pm::test::MessageBoxes()[0].style, MB_YESNO | MB_DEFBUTTON2 | MB_QUERY | MB_MOVEABLE);
    EXPECT_EQ(mymL[0].usMYMAcctNum, 0);
    EXPECT_EQ(Buttons(), "-E--");
  }

  NextFileDialogChooses(Sample("accounts.csv"));
  pm::test::OnNextModal([](HWND box) { pm::test::PressButton(box, MBID_YES); });
  Press(kIdLoadTransactions);
  EXPECT_NE(mymL[0].usMYMAcctNum, 0);
}

// Save Report adds .txt, wraps its lines at 100 columns, and never replaces an MYM export: the
// dialog opens again for another name.
TEST_F(Review, TheReportIsATxtFileOfShortLinesAndNeverReplacesAnExport) {
  LoadAccounts();
  LoadSampleRegisters();
  const std::string list_copy = In("accounts-copy.csv");
  fs::copy_file(Sample("accounts.csv"), list_copy);
  pm::test::ClearRecords();
  NextFileDialogChooses(list_copy);
  pm::test::OnNextModal([](HWND box) { pm::test::PressButton(box, MBID_OK); });
  NextFileDialogChooses(In("report"));
  pm::test::ActivateMenuItem(hwndFrame, kCmdSaveReport);
  pm::test::ProcessEvents();
  ASSERT_THAT(pm::test::MessageBoxes(), SizeIs(2));
  EXPECT_EQ(pm::test::MessageBoxes()[0].text,
            list_copy +
                " is an MYM export: the report does not replace it.\n\nChoose another "
                "name for the report.");
  EXPECT_EQ(ReadFile(list_copy), ReadFile(Sample("accounts.csv")));
  const std::string report = ReadFile(In("report.txt"));
  EXPECT_EQ(report, WrappedLines(ReadFile(fs::path(PELLUCOR_SOURCE_DIR) / "cli" / "testdata" /
                                          "samples-report.txt"),
                                 kReportColumns));
  std::size_t longest = 0;
  for (std::size_t start = 0, end = 0; start < report.size(); start = end + 1) {
    end = report.find('\n', start);
    end = end == std::string::npos ? report.size() : end;
    longest = std::max(longest, end - start);
  }
  EXPECT_LE(longest, kReportColumns);
}

// Getting Started: the five steps and the programs, in lines that fit its list.
TEST_F(Review, GettingStartedShowsTheRoadInLinesThatFit) {
  std::vector<std::string> lines;
  bool whole = false;
  pm::test::OnNextModal([&](HWND dialog) {
    const HWND list = WinWindowFromID(dialog, kIdGettingStartedLines);
    lines = pm::test::ShownItems(list);
    whole = pm::test::ShowsWhole(list);
    pm::test::PressButton(dialog, DID_OK);
  });
  pm::test::ActivateMenuItem(hwndFrame, kCmdGettingStarted);
  pm::test::ProcessEvents();
  ASSERT_THAT(lines, ::testing::Not(IsEmpty()));
  EXPECT_THAT(lines, ::testing::Contains(::testing::StartsWith("5. Export to QIF")));
  EXPECT_THAT(lines, ::testing::Contains(::testing::StartsWith("- GnuCash: File > Import")));
  EXPECT_TRUE(whole);
}

}  // namespace
}  // namespace pellucor::testing
