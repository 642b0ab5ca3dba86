// Modal windows: dialogs from templates, message boxes, answering them from tests; tones.
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "pm/tests/fixture.h"

namespace pm_testing {
namespace {

// Opens dialogs, message boxes and menus through the layer's calls and checks what they return,
// send and record. A modal call does not return until its window closes, so a test first queues an
// action with OnNextModal, then makes the blocking call, and afterwards checks the result and what
// the action stored in captured locals. An action that presses nothing leaves the window to the
// test behaviour, which closes it. The two dialog procedures cannot capture, so they report
// through namespace-level variables that outlive a single test. The fixture clears the received
// messages last, so that what a test finds there was caused by the test itself.
class PmDialogTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    CreateFrame();
    Received().clear();
  }
};

// The product-information dialog's procedure: only OK closes it.
std::vector<USHORT> about_commands;
// Handles every WM_COMMAND itself: returning 0 without WinDefDlgProc keeps the default procedure
// from dismissing the dialog on DID_CANCEL. The TRUE given to WinDismissDlg is what WinDlgBox
// returns.
MRESULT AboutProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) {
    about_commands.push_back(SHORT1FROMMP(mp1));
    if (SHORT1FROMMP(mp1) == DID_OK) {
      WinDismissDlg(hwnd, TRUE);
    }
    return 0;
  }
  // Keys take this path too; the tests rely on the default procedure turning Enter and Esc into
  // the WM_COMMANDs logged above.
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(PmDialogTest, EnterPressesTheDefaultButtonEscIsLeftToTheProcedure) {
  about_commands.clear();
  bool open_after_esc = false;
  pm::test::OnNextModal([&](HWND dialog) {
    pm::test::Key(dialog, VK_ESC);
    // Esc has by now logged DID_CANCEL, which AboutProc ignores, so the dialog must still be
    // visible. The Enter that follows goes to the dialog and not to a button, and has to find the
    // default button by itself.
    open_after_esc = pm::test::IsVisible(dialog);
    pm::test::Key(dialog, VK_NEWLINE);
  });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client_, AboutProc, NULLHANDLE, kAboutDialog, nullptr), TRUE);
  EXPECT_TRUE(open_after_esc);
  EXPECT_EQ(about_commands, (std::vector<USHORT>{DID_CANCEL, DID_OK}));
}

TEST_F(PmDialogTest, FrameAcceleratorsDoNotReachIntoADialog) {
  pm::test::OnNextModal([](HWND dialog) {
    pm::test::Key(dialog, VK_F3);
    // The second key starts at a child, in case keys climb from a button to the dialog and on to
    // the frame's accelerators.
    pm::test::Key(WinWindowFromID(dialog, DID_OK), VK_F1);
  });
  WinDlgBox(HWND_DESKTOP, client_, AboutProc, NULLHANDLE, kAboutDialog, nullptr);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(PmDialogTest, QuitPostedDuringAModalWaitsForTheProgramsLoop) {
  // The box must neither end on the quit message nor swallow it: it still returns its own answer,
  // and the quit is still pending afterwards.
  pm::test::OnNextModal([&](HWND) { WinPostMsg(client_, WM_QUIT, 0, 0); });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client_, "text", "caption", 0, MB_OK), MBID_OK);
  EXPECT_TRUE(pm::test::QuitPosted());
}

TEST_F(PmDialogTest, EnterOnTheFocusedButtonAndAClickWorkToo) {
  about_commands.clear();
  pm::test::OnNextModal(
      [](HWND dialog) { pm::test::Key(WinWindowFromID(dialog, DID_OK), VK_ENTER); });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client_, AboutProc, NULLHANDLE, kAboutDialog, nullptr), TRUE);
  pm::test::OnNextModal([](HWND dialog) { pm::test::Click(WinWindowFromID(dialog, DID_OK)); });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client_, AboutProc, NULLHANDLE, kAboutDialog, nullptr), TRUE);
  // One entry for each of the two runs; a key or click that fired the button twice would add a
  // third.
  EXPECT_EQ(about_commands, (std::vector<USHORT>{DID_OK, DID_OK}));
}

TEST_F(PmDialogTest, TemplateIsLaidOutInDialogUnits) {
  const QFontMetrics metrics(QApplication::font());
  // A horizontal unit is a quarter of the average character width, a vertical one an eighth of the
  // font height. Dividing by 4.0 keeps the fraction until the final rounding: a width of 7 gives
  // 1.75, so 93 units become 162.75 and round to 163.
  const double ux = metrics.averageCharWidth() / 4.0;
  const double uy = metrics.height() / 8.0;
  RECTL ok{};
  std::string title;
  std::string version;
  // Starts as true so that the test fails if the loop below finds no window with the title.
  bool has_close_button = true;
  pm::test::OnNextModal([&](HWND dialog) {
    ok = pm::test::WindowRect(WinWindowFromID(dialog, DID_OK));
    title = pm::test::ShownText(dialog);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->isVisible() && widget->windowTitle() == QString::fromStdString(title)) {
        has_close_button = widget->windowFlags().testFlag(Qt::WindowCloseButtonHint);
      }
    }
    pm::test::PressButton(dialog, DID_OK);
  });
  WinDlgBox(HWND_DESKTOP, client_, AboutProc, NULLHANDLE, kAboutDialog, nullptr);
  EXPECT_EQ(ok.xLeft, std::lround(93 * ux));
  EXPECT_EQ(ok.yBottom, std::lround(5 * uy));
  // The width is rounded by itself, not taken from two rounded edges. At 1.75 pixels a unit, 50
  // units are 87.5 and give 88, while edges rounded to 163 and 250 would give 87.
  EXPECT_EQ(ok.xRight - ok.xLeft, std::lround(50 * ux));
  EXPECT_EQ(ok.yTop - ok.yBottom, std::lround(15 * uy));
  EXPECT_EQ(title, "Quorvane - Product Information");
  EXPECT_FALSE(has_close_button) << "a title bar only";
}

TEST_F(PmDialogTest, DefaultProcedureDismissesOnCancelAndUnansweredDialogsClose) {
  pm::test::OnNextModal([](HWND dialog) { pm::test::Key(dialog, VK_ESC); });
  // With no procedure of its own the dialog returns the id of the button, not the TRUE that
  // AboutProc passes.
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client_, nullptr, NULLHANDLE, kPlainDialog, nullptr),
            DID_CANCEL);
  pm::test::OnNextModal([](HWND dialog) { pm::test::PressButton(dialog, DID_OK); });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client_, nullptr, NULLHANDLE, kPlainDialog, nullptr), DID_OK);
  // Nobody answers: the test behaviour closes it (even a procedure that ignores Cancel).
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client_, AboutProc, NULLHANDLE, kAboutDialog, nullptr),
            DID_CANCEL);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client_, AboutProc, NULLHANDLE, 4711, nullptr), DID_ERROR);
}

// A dialog procedure that receives WM_INITDLG with the creation parameters.
PVOID init_params = nullptr;
HWND init_list = NULLHANDLE;
// Stores what WM_INITDLG brings, then passes the message on. mp2 carries the last argument of
// WinDlgBox, and finding the child with id 100 shows that the controls exist by then.
MRESULT InitProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    init_params = PVOIDFROMMP(mp2);
    init_list = WinWindowFromID(hwnd, 100);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(PmDialogTest, InitDialogComesFirstWithTheWindowsInPlace) {
  int params = 0;
  init_list = NULLHANDLE;
  WinDlgBox(HWND_DESKTOP, client_, InitProc, NULLHANDLE, kPlainDialog, &params);
  EXPECT_EQ(init_params, &params);
  EXPECT_NE(init_list, NULLHANDLE);
}

TEST_F(PmDialogTest, PostedMessagesAreDispatchedWhileAModalIsOpen) {
  // Posted from inside the box, dispatched by the box's own loop before it closes.
  pm::test::OnNextModal([&](HWND) { WinPostMsg(client_, WM_USER + 3, 0, 0); });
  WinMessageBox(HWND_DESKTOP, client_, "text", "caption", 0, MB_OK);
  ASSERT_FALSE(Received().empty());
  EXPECT_EQ(Received().back().msg, WM_USER + 3);

  // A test may also pump from inside the box.
  bool dispatched_inside = false;
  pm::test::OnNextModal([&](HWND box) {
    WinPostMsg(client_, WM_USER + 4, 0, 0);
    pm::test::ProcessEvents();
    // Read before the button is pressed, so ProcessEvents must have dispatched the message. The
    // number differs from the one above, so the earlier message cannot pass for it.
    dispatched_inside = Received().back().msg == WM_USER + 4;
    pm::test::PressButton(box, MBID_OK);
  });
  WinMessageBox(HWND_DESKTOP, client_, "text", "caption", 0, MB_OK);
  EXPECT_TRUE(dispatched_inside);
}

TEST_F(PmDialogTest, MessageBoxesAreRecordedAndAnswered) {
  std::string shown_caption;
  pm::test::OnNextModal([&](HWND box) {
    shown_caption = pm::test::ShownText(box);
    pm::test::PressButton(box, MBID_CANCEL);
  });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client_, "Sure?", "Ask", 7, MB_OKCANCEL), MBID_CANCEL);
  EXPECT_EQ(shown_caption, "Ask");

  const ULONG style = MB_OK | MB_INFORMATION | MB_MOVEABLE;
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client_, "Export of QIF file x is complete",
                          "QIF Export Results", 0, style),
            MBID_OK);
  // The box answered with Cancel was recorded as well, which puts this one at index 1.
  ASSERT_EQ(pm::test::MessageBoxes().size(), 2u);
  const pm::test::MessageBoxShown& box = pm::test::MessageBoxes()[1];
  EXPECT_EQ(box.parent, HWND_DESKTOP);
  EXPECT_EQ(box.owner, client_);
  EXPECT_EQ(box.text, "Export of QIF file x is complete");
  EXPECT_EQ(box.caption, "QIF Export Results");
  EXPECT_EQ(box.id, 0u);
  EXPECT_EQ(box.style, style);

  pm::test::ClearRecords();
  EXPECT_TRUE(pm::test::MessageBoxes().empty());
}

TEST_F(PmDialogTest, ModalActionsQueueInOrder) {
  std::vector<std::string> seen;
  // Both actions wait before a box opens, and each box takes the oldest. The prefix names the
  // action and the caption names the box, so a swap would show as "1:second".
  pm::test::OnNextModal([&](HWND box) { seen.push_back("1:" + pm::test::ShownText(box)); });
  pm::test::OnNextModal([&](HWND box) { seen.push_back("2:" + pm::test::ShownText(box)); });
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "", "first", 0, MB_OK);
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "", "second", 0, MB_OK | MB_ERROR | MB_SYSTEMMODAL);
  EXPECT_EQ(seen, (std::vector<std::string>{"1:first", "2:second"}));
}

// Without the test behaviour the layer is the program's on every platform, offscreen too: a message
// box that nobody answers stays open until its user closes it.
TEST_F(PmDialogTest, WithoutTheTestBehaviourAnUnansweredBoxWaitsForItsUser) {
  pm::test::Uninstall();
  // The outer timer fires inside the box's own loop and starts the inner one, which runs a turn
  // later. Finding the box still visible then proves that nothing answered it in between.
  bool open_two_turns_later = false;
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): Qt deletes the slot object
  QTimer::singleShot(0, qApp, [&] {
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): Qt deletes the slot object
    QTimer::singleShot(0, qApp, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) {
          open_two_turns_later = true;
          // The button exists because the box is opened with MB_OKCANCEL; button() returns null
          // for one that was not added.
          box->button(QMessageBox::Cancel)->click();
        }
      }
    });
  });
  const ULONG result = WinMessageBox(HWND_DESKTOP, client_, "Sure?", "Ask", 0, MB_OKCANCEL);
  // Puts the test behaviour back as soon as the box is closed, for the tests that follow.
  pm::test::Install();
  EXPECT_TRUE(open_two_turns_later);
  EXPECT_EQ(result, MBID_CANCEL);
  EXPECT_TRUE(pm::test::MessageBoxes().empty()) << "nothing recorded without the test behaviour";
}

TEST_F(PmDialogTest, TonesAndAlarmsAreRecorded) {
  EXPECT_EQ(DosBeep(440, 100), 0u);
  EXPECT_EQ(DosBeep(1600, 100), 0u);
  EXPECT_NE(DosBeep(5, 100), 0u) << "below the lowest frequency";
  EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
  // The refused call is recorded too, so two accepted tones and one refused make three. The alarm
  // is counted separately.
  ASSERT_EQ(pm::test::Tones().size(), 3u);
  EXPECT_EQ(pm::test::Tones()[0].frequency, 440u);
  EXPECT_EQ(pm::test::Tones()[0].duration, 100u);
  EXPECT_EQ(pm::test::Tones()[1].frequency, 1600u);
  EXPECT_EQ(pm::test::Alarms(), 1);
}

// The pop-up menu the program may show on the directory list: its commands go to the owner.
TEST_F(PmDialogTest, PopupMenusSendTheirCommandsToTheOwner) {
  EXPECT_EQ(WinLoadMenu(client_, NULLHANDLE, 4711), NULLHANDLE);
  const HWND menu = WinLoadMenu(client_, NULLHANDLE, kPopupMenu);
  ASSERT_NE(menu, NULLHANDLE);
  EXPECT_TRUE(WinPopupMenu(
      client_, client_, menu, 10, 10, kPopupFirst,
      PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD));
  EXPECT_FALSE(WinPopupMenu(client_, client_, NULLHANDLE, 10, 10, kPopupFirst, 0));
  pm::test::ActivateMenuItem(menu, kPopupSecond);
  // The menu was opened on the first item, but the command carries the item that was activated.
  EXPECT_EQ(Commands(), (std::vector<std::pair<USHORT, USHORT>>{{kPopupSecond, CMDSRC_MENU}}));
}

// Check marks set and cleared by the program; choosing a marked item turns its mark over before
// the command arrives.
TEST_F(PmDialogTest, MenuItemsTakeAndLoseTheirCheckMarks) {
  const HWND menu = WinLoadMenu(client_, NULLHANDLE, kPopupMenu);
  ASSERT_NE(menu, NULLHANDLE);
  EXPECT_FALSE(WinIsMenuItemChecked(menu, kPopupFirst));
  EXPECT_TRUE(WinCheckMenuItem(menu, kPopupFirst, TRUE));
  EXPECT_TRUE(WinIsMenuItemChecked(menu, kPopupFirst));
  EXPECT_FALSE(WinIsMenuItemChecked(menu, kPopupSecond));
  EXPECT_TRUE(WinCheckMenuItem(menu, kPopupFirst, FALSE));
  EXPECT_FALSE(WinIsMenuItemChecked(menu, kPopupFirst));
  EXPECT_FALSE(WinCheckMenuItem(menu, 4711, TRUE));
  EXPECT_FALSE(WinIsMenuItemChecked(NULLHANDLE, kPopupFirst));

  // Marked beforehand, so that choosing the item has to clear the mark.
  EXPECT_TRUE(WinCheckMenuItem(menu, kPopupSecond, TRUE));
  pm::test::ActivateMenuItem(menu, kPopupSecond);
  EXPECT_FALSE(WinIsMenuItemChecked(menu, kPopupSecond));
  // Exactly one command: setting and clearing marks by call sends none.
  EXPECT_EQ(Commands(), (std::vector<std::pair<USHORT, USHORT>>{{kPopupSecond, CMDSRC_MENU}}));
}

}  // namespace
}  // namespace pm_testing
