// The file selection step and the directory list's subclass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/tests/session.h"

namespace pellucor::testing {
namespace {

using ::testing::ElementsAre;

using FileDialogTest = Session;

// What the directory list's own procedure received after the subclass.
std::vector<ULONG> received_by_list;
// The procedure that the program's subclass had saved for the directory list; RecordingListProc
// passes every message on to it, so the list keeps working while it is watched.
PFNWP list_procedure = nullptr;

// Stands where the subclass expects the list's own procedure, so whatever is recorded here has
// been passed on by the subclass and not swallowed.
MRESULT RecordingListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  received_by_list.push_back(msg);
  return list_procedure(hwnd, msg, mp1, mp2);
}

// Puts the recorder between the program's subclass and the list's own procedure.
HWND InterceptDirectoryList(HWND dialog) {
  // Works only while the dialog is open, since pfnDirectoryLBWndProc is set only while the list is
  // subclassed. That is why the tests call it from inside the OnNextModal callback.
  const HWND list = WinWindowFromID(dialog, DID_DIRECTORY_LB);
  EXPECT_NE(list, NULLHANDLE);
  EXPECT_NE(pfnDirectoryLBWndProc, nullptr) << "the directory list was not subclassed";
  // The saved procedure must be copied before the next line replaces it; in the other order the
  // recorder would call itself without end.
  list_procedure = pfnDirectoryLBWndProc;
  pfnDirectoryLBWndProc = RecordingListProc;
  // The vector is shared by the tests of this file, so entries of an earlier dialog have to go
  // first.
  received_by_list.clear();
  return list;
}

TEST_F(FileDialogTest, EachUseShowsItsTitlePatternAndHelpButton) {
  struct Use {
    const char* title;
    const char* pattern;
  };
  for (const Use use : {Use{"Open MYM File", "*.csv"}, Use{"Open MYM Transaction File", "*.csv"},
                        Use{"Select QIF Export File", "*.QIF"}}) {
    SCOPED_TRACE(use.title);
    std::string title;
    std::string file_name;
    bool help_shown = false;
    RECTL rect{};
    // The callback has to be in place before SelectFile is called, because that call returns only
    // once the dialog is closed. What the dialog shows is copied out here and compared after it
    // has gone.
    pm::test::OnNextModal([&](HWND dialog) {
      rect = pm::test::WindowRect(dialog);
      title = pm::test::WindowText(dialog);
      file_name = pm::test::WindowText(WinWindowFromID(dialog, DID_FILENAME_ED));
      const HWND help = WinWindowFromID(dialog, DID_HELP_PB);
      help_shown = help != NULLHANDLE && pm::test::IsVisible(help);
      pm::test::PressButton(dialog, DID_CANCEL);
    });
    // A marker value: a cancelled dialog must leave *path alone, not empty it.
    std::string path = "unchanged";
    EXPECT_FALSE(SelectFile(hwndFrame, use.title, use.pattern, &path));
    EXPECT_EQ(title, use.title);
    EXPECT_EQ(file_name, use.pattern);
    EXPECT_TRUE(help_shown);
    EXPECT_EQ(path, "unchanged");
    const RECTL desktop = pm::test::DesktopRect();
    // The sum of two opposite edges is twice the centre, so a difference of 2 allows the centre to
    // be off by one unit, as rounding an odd width may cause.
    EXPECT_NEAR(rect.xLeft + rect.xRight, desktop.xLeft + desktop.xRight, 2);  // centred
    EXPECT_NEAR(rect.yBottom + rect.yTop, desktop.yBottom + desktop.yTop, 2);
  }
}

TEST_F(FileDialogTest, HandsBackTheChosenPath) {
  const std::string chosen = Sample("wallet.csv");
  pm::test::OnNextModal([&](HWND dialog) { pm::test::ChooseFile(dialog, chosen); });
  std::string path;
  EXPECT_TRUE(SelectFile(hwndFrame, "Open MYM File", "*.csv", &path));
  EXPECT_EQ(path, chosen);
}

std::string DirectoryShown(HWND dialog) {
  return pm::test::WindowText(WinWindowFromID(dialog, DID_DIRECTORY_TXT));
}

// The first dialog of a run opens in the working folder, every later one in the folder of the file
// chosen last, whichever command chose it.
TEST_F(FileDialogTest, OpensInTheFolderOfTheFileChosenLastInThisRun) {
  const std::string elsewhere = PathOf("elsewhere");
  std::filesystem::create_directories(elsewhere);
  const std::string samples = std::filesystem::canonical(PELLUCOR_SAMPLES_DIR).string();
  const std::string working = std::filesystem::current_path().string();
  std::vector<std::string> shown;
  // Runs one dialog and notes the folder it opened in. An empty argument cancels it; otherwise
  // that path is chosen.
  const auto open = [&shown](const std::string& choose) {
    pm::test::OnNextModal([&shown, choose](HWND dialog) {
      shown.push_back(DirectoryShown(dialog));
      if (choose.empty()) {
        pm::test::PressButton(dialog, DID_CANCEL);
      } else {
        pm::test::ChooseFile(dialog, choose);
      }
    });
    std::string path;
    SelectFile(hwndFrame, "Open MYM File", "*.csv", &path);
  };
  // Each choice shows only in the folder of the next dialog, so the last open("") is there to
  // reveal the effect of choosing export.qif. The test creates only the folder elsewhere, not that
  // file.
  open(Sample("wallet.csv"));
  open("");  // a cancelled dialog changes nothing
  open(elsewhere + "/export.qif");
  open("");
  EXPECT_THAT(shown, ElementsAre("Directory: " + working, "Directory: " + samples,
                                 "Directory: " + samples, "Directory: " + elsewhere));

  // A new run starts in the working folder again.
  ReleaseAccountTable();
  // EndProgram calls ForgetLastFileFolder, which is what this part tests. The table is released
  // before it, in the same order as in RunProgram.
  EndProgram();
  pm::test::Reset();
  ASSERT_TRUE(StartProgram());
  pm::test::ProcessEvents();
  shown.clear();
  open("");
  EXPECT_THAT(shown, ElementsAre("Directory: " + working));
}

// The pattern is selected when the dialog opens, so the first key typed replaces it.
TEST_F(FileDialogTest, TypingANameReplacesThePattern) {
  std::string typed;
  pm::test::OnNextModal([&typed](HWND dialog) {
    const HWND entry = WinWindowFromID(dialog, DID_FILENAME_ED);
    // The test selects nothing itself. Had the dialog not selected "*.csv", the typed name would
    // be mixed with the pattern instead of replacing it.
    pm::test::TypeText(entry, "wallet.csv");
    typed = pm::test::WindowText(entry);
    pm::test::PressButton(dialog, DID_CANCEL);
  });
  std::string path;
  SelectFile(hwndFrame, "Open MYM File", "*.csv", &path);
  EXPECT_EQ(typed, "wallet.csv");
}

TEST_F(FileDialogTest, HelpButtonShowsHelpAndTheDialogStaysOpen) {
  bool open_after_help = false;
  pm::test::OnNextModal([&open_after_help](HWND dialog) {
    pm::test::PressButton(dialog, DID_HELP_PB);  // the help box is closed at once
    pm::test::ProcessEvents();
    // Read before Cancel is pressed, as afterwards the dialog would be gone in any case.
    open_after_help = pm::test::IsVisible(dialog);
    pm::test::PressButton(dialog, DID_CANCEL);
  });
  std::string path;
  EXPECT_FALSE(SelectFile(hwndFrame, "Open MYM File", "*.csv", &path));
  EXPECT_TRUE(open_after_help);
  const auto& boxes = pm::test::MessageBoxes();
  // Stops the test here when there is no box, since the lines below read boxes[0].
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kFileDialogHelp);
  EXPECT_THAT(boxes[0].text, ::testing::HasSubstr("~"));
  // The mask ignores other style bits, such as those for the buttons, but asks for all the bits of
  // MB_INFORMATION.
  EXPECT_EQ(boxes[0].style & MB_INFORMATION, MB_INFORMATION);
}

// Any extension counts, not just .qif: out.txt keeps its name. The name is changed in place, so
// each case works on its own copy.
TEST(QifExtensionTest, AddedOnlyWhenTheFileNameHasNone) {
  struct Case {
    const char* name;
    const char* expected;
    bool added;
  };
  const Case cases[] = {
      {"/tmp/out", "/tmp/out.qif", true},           {"/tmp/out.qif", "/tmp/out.qif", false},
      {"/tmp/out.QIF", "/tmp/out.QIF", false},      {"/tmp/out.txt", "/tmp/out.txt", false},
      {"/tmp/v1.2/out", "/tmp/v1.2/out.qif", true},  // a dot in a folder name is no extension
      {"/tmp/.hidden", "/tmp/.hidden.qif", true},    // nor is a leading dot
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(AddQifExtension(&name), c.added) << c.name;
    EXPECT_EQ(name, c.expected);
  }
}

TEST_F(FileDialogTest, RightClickOnTheDirectoryListBeepsAndTheListStillGetsTheClick) {
  pm::test::OnNextModal([](HWND dialog) {
    const HWND list = InterceptDirectoryList(dialog);
    // Drops what was recorded while the dialog opened, so that the tone counted below can come
    // only from the click.
    pm::test::ClearRecords();
    pm::test::RightClick(list, 10, 10);
    pm::test::ProcessEvents();
    ASSERT_EQ(pm::test::Tones().size(), 1u);
    EXPECT_EQ(pm::test::Tones()[0].frequency, 440u);
    EXPECT_EQ(pm::test::Tones()[0].duration, 100u);
    // The recorder shows that the subclass passed the click on; the next check shows that it also
    // went beyond the recorder. Contains is used because a click may bring other mouse messages
    // with it.
    EXPECT_THAT(received_by_list, ::testing::Contains(WM_BUTTON2CLICK));
    EXPECT_THAT(pm::test::DefaultProcessed(list), ::testing::Contains(WM_BUTTON2CLICK));
    pm::test::PressButton(dialog, DID_CANCEL);
  });
  std::string path;
  EXPECT_FALSE(SelectFile(hwndFrame, "Open MYM File", "*.csv", &path));
}

TEST_F(FileDialogTest, DirectoryMenuCommandBeepsHighBeforeTheListGetsIt) {
  pm::test::OnNextModal([](HWND dialog) {
    const HWND list = InterceptDirectoryList(dialog);
    pm::test::ClearRecords();
    // WinSendMsg returns after the message has been handled, so no ProcessEvents is needed before
    // the checks. Two commands are sent but one tone is expected: the beep belongs to a single
    // command id, not to WM_COMMAND as such.
    WinSendMsg(list, WM_COMMAND, MPFROMSHORT(400), MPVOID);
    WinSendMsg(list, WM_COMMAND, MPFROMSHORT(401), MPVOID);
    ASSERT_EQ(pm::test::Tones().size(), 1u);
    EXPECT_EQ(pm::test::Tones()[0].frequency, 1600u);
    EXPECT_EQ(pm::test::Tones()[0].duration, 100u);
    // Both commands must reach the list, the one that beeps and the one that does not, with
    // nothing else in between.
    EXPECT_THAT(received_by_list, ElementsAre(WM_COMMAND, WM_COMMAND));
    pm::test::PressButton(dialog, DID_CANCEL);
  });
  std::string path;
  EXPECT_FALSE(SelectFile(hwndFrame, "Open MYM File", "*.csv", &path));
}

}  // namespace
}  // namespace pellucor::testing
