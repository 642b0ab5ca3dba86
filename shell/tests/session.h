// A running desktop program inside the test process, and the moves a user makes on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "pm/pm_test.h"
#include "shell/ids.h"
#include "shell/shell.h"
#include "testing/files.h"
#include "testing/temp_dir_test.h"

namespace pellucor::testing {

// The controls with their texts, as the layout places them: pixels from the client's
// lower-left corner, on a client of the layout's own size.
struct PlacedControl {
  ULONG id;
  const char* text;
  RECTL rect;
};
inline constexpr PlacedControl kControlLayout[] = {
    {kIdAccountList, "MYM Accounts", {20, 100, 320, 500}},
    {kIdRegisterList, "MYM Transactions", {590, 100, 890, 500}},
    {kIdLoadAccounts, "Load MYM Accounts", {35, 20, 285, 65}},
    {kIdLoadTransactions, "Load MYM Transactions", {330, 375, 580, 420}},
    {kIdViewTransactions, "View MYM Transactions", {330, 325, 580, 370}},
    {kIdExportQif, "Export to QIF", {640, 20, 890, 65}},
    {kIdAccountsLabel, "Accounts (name - number)", {20, 504, 320, 524}},
    {kIdRegisterLabel, "Date, payee, payment, deposit", {590, 504, 890, 524}},
};

inline std::string Sample(const std::string& name) {
  return std::string(PELLUCOR_SAMPLES_DIR) + "/" + name;
}

// What pellucor-convert writes to out for the samples' list and three registers, with options.
inline std::string ConvertWithCommandLine(const std::string& out, const std::string& options = "") {
#ifndef PELLUCOR_CONVERT
  ADD_FAILURE() << "pellucor-convert is not built";
  return {};
#else
  const std::string command = std::string("'") + PELLUCOR_CONVERT + "' '" + Sample("accounts.csv") +
                              "' -r 'Household Checking' '" + Sample("household-checking.csv") +
                              "' -r 'Gold Card' '" + Sample("gold-card.csv") + "' -r Wallet '" +
                              Sample("wallet.csv") + "' -o '" + out + "'" + options;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadFile(out);
#endif
}

// The program started up to its message loop, with its controls created, and a folder of the
// test's own (TempDirTest: dir_, PathOf).
class Session : public TempDirTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TempDirTest::SetUp());
    pm::test::Reset();
    ASSERT_TRUE(StartProgram());
    pm::test::ProcessEvents();
    ASSERT_NE(Control(kIdAccountList), NULLHANDLE) << "controls were not created";
  }

  void TearDown() override {
    ReleaseAccountTable();
    EndProgram();
    pm::test::Reset();
  }

  static HWND Control(ULONG id) { return WinWindowFromID(hwndClient, id); }

  // The four buttons 150 to 153: 'E' enabled, '-' disabled.
  static std::string Buttons() {
    std::string states;
    for (ULONG id : {kIdLoadAccounts, kIdLoadTransactions, kIdViewTransactions, kIdExportQif}) {
      states += WinIsWindowEnabled(Control(id)) ? 'E' : '-';
    }
    return states;
  }

  static std::vector<std::string> Accounts() {
    return pm::test::ListItems(Control(kIdAccountList));
  }
  static std::vector<std::string> Register() {
    return pm::test::ListItems(Control(kIdRegisterList));
  }

  // The next file dialog: the user chooses path, or cancels. Records the dialog's title.
  void NextFileDialogChooses(const std::string& path) {
    pm::test::OnNextModal([this, path](HWND dialog) {
      file_dialog_titles_.push_back(pm::test::WindowText(dialog));
      pm::test::ChooseFile(dialog, path);
    });
  }
  void NextFileDialogCancels() {
    pm::test::OnNextModal([this](HWND dialog) {
      file_dialog_titles_.push_back(pm::test::WindowText(dialog));
      pm::test::PressButton(dialog, DID_CANCEL);
    });
  }

  // A click on a push button, as the user makes it.
  static void Press(ULONG id) {
    pm::test::Click(Control(id));
    pm::test::ProcessEvents();
  }
  static void Select(LONG index) {
    pm::test::SelectItem(Control(kIdAccountList), index);
    pm::test::ProcessEvents();
  }
  // A command that reaches the window whatever the state of its button.
  static void Command(ULONG id) {
    WinSendMsg(hwndClient, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    pm::test::ProcessEvents();
  }

  void LoadAccounts(const std::string& path = Sample("accounts.csv")) {
    NextFileDialogChooses(path);
    Press(kIdLoadAccounts);
  }
  void LoadRegister(LONG account, const std::string& path) {
    Select(account);
    NextFileDialogChooses(path);
    Press(kIdLoadTransactions);
  }

  std::vector<std::string> file_dialog_titles_;
};

}  // namespace pellucor::testing
