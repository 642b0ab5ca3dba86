// The standard file dialog, set up the way the program sets it up.
#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "pm/tests/fixture.h"
#include "testing/files.h"

namespace pm_testing {
namespace {

namespace fs = std::filesystem;

// Works the standard file dialog on a small folder tree on disk and checks both what it shows and
// what the caller gets back in FILEDLG. A test usually queues an action with OnNextModal, fills a
// request with Dialog() and calls WinFileDlg, which blocks while the action types, selects and
// presses buttons. Controls are read inside the action, while the dialog exists, and mostly
// checked after the call. The fixture makes its temporary folder the current directory, because
// patterns such as *.csv name no folder of their own, and goes back to the previous one at the
// end.
constexpr ULONG kProgramFlags =
    FDS_CENTER | FDS_HELPBUTTON | FDS_INCLUDE_EAS | FDS_OPEN_DIALOG | FDS_MULTIPLESEL;

class PmFileDialogTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    CreateFrame();
    ASSERT_FALSE(temp_.path().empty());
    // Expected paths are compared as text with those the dialog returns, so symbolic links in the
    // temporary path are resolved first.
    folder_ = fs::canonical(temp_.path());
    // The names differ on purpose: two cases of the extension, one file that does not match, one
    // hidden file that would, and one file in a subfolder.
    for (const char* name : {"a.csv", "B.CSV", "notes.txt", ".hidden.csv", "sub/inner.csv"}) {
      fs::create_directories((folder_ / name).parent_path());
      std::ofstream(folder_ / name) << "x";
    }
    previous_directory_ = fs::current_path();
    fs::current_path(folder_);
  }
  // Leaves the temporary folder while it still exists: temp_ is destroyed with the fixture, after
  // TearDown.
  void TearDown() override {
    fs::current_path(previous_directory_);
    LayerTest::TearDown();
  }

  // Builds a fresh request. Members not set here are zero, so there is no dialog procedure unless
  // a test adds one. cbSize must hold the structure's size, or WinFileDlg refuses the request.
  FILEDLG Dialog(const char* title, const char* pattern) {
    FILEDLG fild{};
    fild.cbSize = sizeof fild;
    fild.fl = kProgramFlags;
    // Only the pointer is kept, so the title must outlive the WinFileDlg call. The pattern is
    // copied into szFullFile and may be a temporary.
    fild.pszTitle = const_cast<PSZ>(title);
    std::snprintf(fild.szFullFile, sizeof fild.szFullFile, "%s", pattern);
    return fild;
  }

  pellucor::testing::TempDir temp_;
  fs::path folder_;
  fs::path previous_directory_;
};

TEST_F(PmFileDialogTest, ChoosingAFileGivesItsFullPath) {
  std::string title;
  std::string entry;
  std::vector<std::string> files;
  std::vector<std::string> directories;
  bool has_help = false;
  pm::test::OnNextModal([&](HWND dialog) {
    title = pm::test::ShownText(dialog);
    entry = pm::test::WindowText(WinWindowFromID(dialog, DID_FILENAME_ED));
    files = pm::test::ListItems(WinWindowFromID(dialog, DID_FILES_LB));
    directories = pm::test::ListItems(WinWindowFromID(dialog, DID_DIRECTORY_LB));
    has_help = WinWindowFromID(dialog, DID_HELP_PB) != NULLHANDLE;
    // Comes last because it closes the dialog, and with it the controls read above.
    pm::test::ChooseFile(dialog, "a.csv");
  });
  FILEDLG fild = Dialog("Open MYM File", "*.csv");
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, frame_, &fild), NULLHANDLE);
  EXPECT_EQ(title, "Open MYM File");
  EXPECT_EQ(entry, "*.csv");
  EXPECT_EQ(files, (std::vector<std::string>{"a.csv", "B.CSV"})) << "any case, no hidden files";
  // The parent entry comes first, so "sub" has index 1, which the test that enters a directory
  // relies on.
  EXPECT_EQ(directories, (std::vector<std::string>{"..", "sub"}));
  EXPECT_TRUE(has_help);
  EXPECT_EQ(fild.ulFQFCount, 1u);
  EXPECT_EQ(fild.lReturn, static_cast<LONG>(DID_OK));
  EXPECT_EQ(std::string(fild.szFullFile), (folder_ / "a.csv").string());
}

TEST_F(PmFileDialogTest, CancelChoosesNothing) {
  pm::test::OnNextModal([](HWND dialog) { pm::test::PressButton(dialog, DID_CANCEL); });
  FILEDLG fild = Dialog("Open MYM File", "*.csv");
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  EXPECT_EQ(fild.ulFQFCount, 0u);
  EXPECT_EQ(fild.lReturn, static_cast<LONG>(DID_CANCEL));

  pm::test::OnNextModal([](HWND dialog) { pm::test::Key(dialog, VK_ESC); });
  fild = Dialog("Open MYM File", "*.csv");
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  EXPECT_EQ(fild.ulFQFCount, 0u);

  // Starting from a new request sets lReturn back to zero, so the DID_CANCEL checked below must
  // come from this run.
  fild = Dialog("Open MYM File", "*.csv");  // nobody answers
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  EXPECT_EQ(fild.ulFQFCount, 0u);
  EXPECT_EQ(fild.lReturn, static_cast<LONG>(DID_CANCEL));
}

TEST_F(PmFileDialogTest, ANewNameIsAcceptedWhereItsFolderExists) {
  bool stayed_open = false;
  pm::test::OnNextModal([&](HWND dialog) {
    // The folder "missing" does not exist, so the name is refused and the same dialog takes the
    // second one. out.qif does not exist either, but its folder does, and that is enough even with
    // FDS_OPEN_DIALOG.
    pm::test::ChooseFile(dialog, "missing/out.qif");
    stayed_open = pm::test::IsVisible(dialog);
    pm::test::ChooseFile(dialog, "out.qif");
  });
  FILEDLG fild = Dialog("Select QIF Export File", "*.QIF");
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  EXPECT_TRUE(stayed_open);
  EXPECT_EQ(fild.ulFQFCount, 1u);
  EXPECT_EQ(std::string(fild.szFullFile), (folder_ / "out.qif").string());
}

TEST_F(PmFileDialogTest, ANameTypedByTheUserIsTaken) {
  pm::test::OnNextModal([](HWND dialog) {
    const HWND entry = WinWindowFromID(dialog, DID_FILENAME_ED);
    pm::test::Key(entry, VK_END);
    // Five is the length of "*.csv", the text the dialog opens with. Another pattern in this test
    // needs another count.
    for (int i = 0; i < 5; ++i) {
      pm::test::Key(entry, VK_BACKSPACE);
    }
    // The two escaped bytes are é in UTF-8. The dot ends the second escape; a hexadecimal digit in
    // its place would be read as part of it.
    pm::test::TypeText(entry, "Caf\xC3\xA9.csv");
    pm::test::Key(entry, VK_NEWLINE);
  });
  FILEDLG fild = Dialog("Open MYM File", "*.csv");
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  EXPECT_EQ(fild.ulFQFCount, 1u);
  EXPECT_EQ(std::string(fild.szFullFile), (folder_ / "Caf\xC3\xA9.csv").string());
}

TEST_F(PmFileDialogTest, APatternFiltersAgainInsteadOfClosing) {
  std::vector<std::string> files;
  pm::test::OnNextModal([&](HWND dialog) {
    // A name with a wildcard only refills the list, here with notes.txt although the case differs,
    // so the dialog has to be cancelled afterwards.
    pm::test::ChooseFile(dialog, "*.TXT");
    files = pm::test::ListItems(WinWindowFromID(dialog, DID_FILES_LB));
    pm::test::PressButton(dialog, DID_CANCEL);
  });
  FILEDLG fild = Dialog("Open MYM File", "*.csv");
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  EXPECT_EQ(files, (std::vector<std::string>{"notes.txt"}));
}

TEST_F(PmFileDialogTest, EnterOnADirectoryGoesIntoIt) {
  std::vector<std::string> files;
  std::string where;
  pm::test::OnNextModal([&](HWND dialog) {
    const HWND directories = WinWindowFromID(dialog, DID_DIRECTORY_LB);
    pm::test::SelectItem(directories, 1);
    // Sent to the directory list, Enter opens the selected folder instead of accepting a file. The
    // file list is filled again, so index 0 below is inner.csv.
    pm::test::Key(directories, VK_NEWLINE);
    files = pm::test::ListItems(WinWindowFromID(dialog, DID_FILES_LB));
    where = pm::test::ShownText(WinWindowFromID(dialog, DID_DIRECTORY_TXT));
    pm::test::SelectItem(WinWindowFromID(dialog, DID_FILES_LB), 0);
    pm::test::Key(dialog, VK_NEWLINE);
  });
  FILEDLG fild = Dialog("Open MYM File", "*.csv");
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  EXPECT_EQ(files, (std::vector<std::string>{"inner.csv"}));
  EXPECT_EQ(where, "Directory: " + (folder_ / "sub").string());
  EXPECT_EQ(std::string(fild.szFullFile), (folder_ / "sub" / "inner.csv").string());
}

TEST_F(PmFileDialogTest, SeveralFilesComeBackInTheListFirstInFullFile) {
  pm::test::OnNextModal([](HWND dialog) {
    const HWND files = WinWindowFromID(dialog, DID_FILES_LB);
    pm::test::SelectItem(files, 0);
    // With FDS_MULTIPLESEL the second selection adds to the first instead of replacing it.
    pm::test::SelectItem(files, 1);
    pm::test::PressButton(dialog, DID_OK);
  });
  FILEDLG fild = Dialog("Open MYM File", "*.csv");
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  ASSERT_EQ(fild.ulFQFCount, 2u);
  EXPECT_EQ(std::string(fild.szFullFile), (folder_ / "a.csv").string());
  ASSERT_NE(fild.papszFQFilename, nullptr);
  EXPECT_STREQ(fild.papszFQFilename[0], (folder_ / "a.csv").c_str());
  EXPECT_STREQ(fild.papszFQFilename[1], (folder_ / "B.CSV").c_str());
  // The caller owns the list of names and gives it back through this call. A second call with the
  // same pointer must report FALSE.
  EXPECT_TRUE(WinFreeFileDlgList(fild.papszFQFilename));
  EXPECT_FALSE(WinFreeFileDlgList(fild.papszFQFilename));
}

TEST_F(PmFileDialogTest, StartsInTheFolderThePatternNames) {
  std::vector<std::string> files;
  pm::test::OnNextModal(
      [&](HWND dialog) { files = pm::test::ListItems(WinWindowFromID(dialog, DID_FILES_LB)); });
  FILEDLG fild = Dialog("Open", (folder_ / "sub" / "*.csv").c_str());
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  EXPECT_EQ(files, (std::vector<std::string>{"inner.csv"}));
}

TEST_F(PmFileDialogTest, OpensCentred) {
  RECTL dialog_rect{};
  pm::test::OnNextModal([&](HWND dialog) { dialog_rect = pm::test::WindowRect(dialog); });
  FILEDLG fild = Dialog("Open", "*");
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  const RECTL desktop = pm::test::DesktopRect();
  // Compares midpoints and allows one pixel, since an odd difference cannot be split evenly: a
  // dialog 401 wide on a desktop 1024 wide may start at 311 and has its middle at 511.5, not 512.
  EXPECT_NEAR((dialog_rect.xLeft + dialog_rect.xRight) / 2.0, desktop.xRight / 2.0, 1.0);
  EXPECT_NEAR((dialog_rect.yBottom + dialog_rect.yTop) / 2.0, desktop.yTop / 2.0, 1.0);
}

// The program's customisation: its dialog procedure subclasses the directory list on WM_INITDLG
// and beeps on a button-2 click there, passing every message on.
PFNWP directory_previous = nullptr;
std::vector<ULONG> dialog_messages;

// Forwards to the procedure that WinSubclassWindow returned; without that the list would lose its
// own handling of the messages.
MRESULT DirectorySubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON2CLICK) {
    DosBeep(440, 100);
  }
  return directory_previous(hwnd, msg, mp1, mp2);
}

// Logs before it acts, so the first entry is the first message the dialog got. The list is
// subclassed before WM_INITDLG goes on to the default procedure, which therefore already meets the
// subclassed list.
MRESULT ProgramDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  dialog_messages.push_back(msg);
  if (msg == WM_INITDLG) {
    directory_previous =
        WinSubclassWindow(WinWindowFromID(hwnd, DID_DIRECTORY_LB), DirectorySubclass);
  }
  return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(PmFileDialogTest, TheProgramCanSubclassTheDirectoryList) {
  dialog_messages.clear();
  int clicks_reaching_list = 0;
  pm::test::OnNextModal([&](HWND dialog) {
    const HWND directories = WinWindowFromID(dialog, DID_DIRECTORY_LB);
    pm::test::RightClick(directories, 20, 20);
    for (ULONG msg : pm::test::DefaultProcessed(directories)) {
      // Must end at exactly one: zero would mean that the subclass kept the click to itself, two
      // that it was delivered twice.
      clicks_reaching_list += msg == WM_BUTTON2CLICK ? 1 : 0;
    }
    pm::test::ChooseFile(dialog, "B.CSV");
  });
  FILEDLG fild = Dialog("Open MYM File", "*.csv");
  fild.pfnDlgProc = ProgramDialogProc;
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  ASSERT_FALSE(dialog_messages.empty());
  EXPECT_EQ(dialog_messages.front(), WM_INITDLG);
  ASSERT_EQ(pm::test::Tones().size(), 1u);
  EXPECT_EQ(pm::test::Tones()[0].frequency, 440u);
  EXPECT_EQ(pm::test::Tones()[0].duration, 100u);
  EXPECT_EQ(clicks_reaching_list, 1);
  EXPECT_EQ(std::string(fild.szFullFile), (folder_ / "B.CSV").string());
}

std::string TextOf(HWND dialog, ULONG id) {
  return pm::test::WindowText(WinWindowFromID(dialog, id));
}

// A name that is refused says why on the line under the name field (besides the warning sound);
// the dialog stays open, and the next step that works clears the line.
TEST_F(PmFileDialogTest, ARefusedNameSaysWhyUnderTheNameField) {
  struct Case {
    std::string typed;
    std::string why;
  };
  const std::string nowhere = (folder_ / "nowhere").string();
  // A relative name in a missing folder, a missing folder given in full with a trailing slash, and
  // blanks only, which count as no name. The message gives the full path even where the typed name
  // was relative.
  const Case cases[] = {
      {"nowhere/a.csv", "There is no folder " + nowhere + "."},
      {nowhere + "/", "There is no folder " + nowhere + "."},
      {"  ", "Type a file name, or choose a file in the list."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string why;
    std::string after;
    bool open = false;
    pm::test::OnNextModal([&](HWND dialog) {
      pm::test::ClearRecords();
      WinSetWindowText(WinWindowFromID(dialog, DID_FILENAME_ED), c.typed.c_str());
      pm::test::PressButton(dialog, DID_OK);
      why = TextOf(dialog, DID_MESSAGE_TXT);
      open = pm::test::IsVisible(dialog);
      // "sub" is an existing folder, so OK goes into it without closing the dialog, and the
      // message line can still be read.
      WinSetWindowText(WinWindowFromID(dialog, DID_FILENAME_ED), "sub");
      pm::test::PressButton(dialog, DID_OK);
      after = TextOf(dialog, DID_MESSAGE_TXT);
      pm::test::PressButton(dialog, DID_CANCEL);
    });
    FILEDLG fild = Dialog("Open MYM File", "*.csv");
    WinFileDlg(HWND_DESKTOP, frame_, &fild);
    EXPECT_EQ(why, c.why);
    EXPECT_TRUE(open);
    EXPECT_EQ(after, "");
    EXPECT_EQ(fild.ulFQFCount, 0u);
  }
}

// A leading ~ is the home folder: alone or before a slash, in a folder, a file or a pattern.
TEST_F(PmFileDialogTest, ALeadingTildeIsTheHomeFolder) {
  const char* old_home = std::getenv("HOME");
  // Copied at once, because setenv may invalidate the pointer from getenv. old_home is used
  // afterwards only to tell an unset variable from an empty one.
  const std::string saved = old_home != nullptr ? old_home : "";
  setenv("HOME", (folder_ / "sub").c_str(), 1);
  std::string directory;
  pm::test::OnNextModal([&directory](HWND dialog) {
    WinSetWindowText(WinWindowFromID(dialog, DID_FILENAME_ED), "~");
    // A lone ~ names a folder, so the dialog moves there and stays open for the file name that
    // follows.
    pm::test::PressButton(dialog, DID_OK);
    directory = TextOf(dialog, DID_DIRECTORY_TXT);
    pm::test::ChooseFile(dialog, "~/inner.csv");
  });
  FILEDLG fild = Dialog("Open MYM File", "*.csv");
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  // HOME is restored before the checks, since a failing ASSERT leaves the test at once and would
  // leave later tests with the wrong home folder.
  if (old_home != nullptr) {
    setenv("HOME", saved.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  EXPECT_EQ(directory, "Directory: " + (folder_ / "sub").string());
  ASSERT_EQ(fild.ulFQFCount, 1u);
  EXPECT_STREQ(fild.szFullFile, (folder_ / "sub" / "inner.csv").c_str());
}

// A long folder shows with its middle left out and whole as the tooltip; the dialog may grow
// (never shrink), and its lines and lists grow with it.
TEST_F(PmFileDialogTest, ALongFolderIsElidedAndTheDialogMayGrow) {
  fs::path deep = folder_;
  // Each round adds 26 characters, a slash and a name of 25, so the path ends at most 25
  // characters above the limit, provided it started below it.
  while (deep.string().size() < 220) {
    deep /= "a-folder-with-a-long-name";
  }
  fs::create_directories(deep);
  const std::string full = "Directory: " + deep.string();
  QString shown;
  QString tip;
  QString shown_wider;
  RECTL list_before{};
  RECTL list_after{};
  bool may_grow = false;
  pm::test::OnNextModal([&](HWND dialog) {
    const HWND line = WinWindowFromID(dialog, DID_DIRECTORY_TXT);
    QLabel* label = nullptr;
    QWidget* top = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
      // The label is found by its tooltip, which holds the whole text even while the visible text
      // is shortened.
      if (auto* found = qobject_cast<QLabel*>(widget);
          found != nullptr && found->isVisible() && found->toolTip().startsWith("Directory: ")) {
        label = found;
        top = found->window();
      }
    }
    // Inside the lambda a failing ASSERT leaves only the lambda, which is enough to protect the
    // uses of label and top below.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(pm::test::WindowText(line), full);
    shown = label->text();
    tip = label->toolTip();
    // A minimum equal to the present size forbids shrinking; a maximum that differs from it leaves
    // room to grow.
    may_grow = top->minimumSize() == top->size() && top->maximumSize() != top->size();
    list_before = pm::test::WindowRect(WinWindowFromID(dialog, DID_FILES_LB));
    top->resize(top->width() + 2000, top->height() + 100);
    // Lets the dialog lay out its controls for the new size before they are read again.
    pm::test::ProcessEvents();
    shown_wider = label->text();
    list_after = pm::test::WindowRect(WinWindowFromID(dialog, DID_FILES_LB));
    pm::test::PressButton(dialog, DID_CANCEL);
  });
  const std::string pattern = deep.string() + "/*.csv";
  FILEDLG fild = Dialog("Open MYM File", pattern.c_str());
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  // U+2026 is the ellipsis that stands for the part left out.
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith("Directory: "));
  EXPECT_TRUE(shown.endsWith("a-folder-with-a-long-name"));
  EXPECT_EQ(tip.toStdString(), full);
  EXPECT_TRUE(may_grow);
  EXPECT_EQ(shown_wider.toStdString(), full);
  // The list gets only a share of the 2000 extra pixels in width, so more than 900 will do, but it
  // takes all 100 in height. As y counts upward, an unchanged yBottom means that it grew at the
  // top.
  EXPECT_GT(list_after.xRight - list_after.xLeft, list_before.xRight - list_before.xLeft + 900);
  EXPECT_EQ(list_after.yTop - list_after.yBottom, list_before.yTop - list_before.yBottom + 100);
  EXPECT_EQ(list_after.yBottom, list_before.yBottom);
}

TEST_F(PmFileDialogTest, RefusesWhatItCannotShow) {
  FILEDLG fild = Dialog("Open", "*");
  fild.cbSize = 4;
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, frame_, &fild), NULLHANDLE);
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, frame_, nullptr), NULLHANDLE);
  fild = Dialog("Open", "*");
  // The request is valid again here, so only the failure asked for can make the call return
  // NULLHANDLE.
  pm::test::FailNext("WinFileDlg");
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, frame_, &fild), NULLHANDLE);
}

TEST_F(PmFileDialogTest, APathTooLongForTheCallerIsRefusedNotCut) {
  // The name alone has CCHMAXPATH characters, before the folder and the closing zero are added.
  // The dialog must refuse it and stay open, which is why the action has to cancel.
  const std::string long_name(CCHMAXPATH, 'n');
  bool stayed_open = false;
  pm::test::OnNextModal([&](HWND dialog) {
    pm::test::ChooseFile(dialog, long_name);
    stayed_open = pm::test::IsVisible(dialog);
    pm::test::PressButton(dialog, DID_CANCEL);
  });
  FILEDLG fild = Dialog("Open", "*");
  WinFileDlg(HWND_DESKTOP, frame_, &fild);
  EXPECT_TRUE(stayed_open);
  EXPECT_EQ(fild.ulFQFCount, 0u);
}

}  // namespace
}  // namespace pm_testing
