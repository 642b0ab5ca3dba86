// Input that becomes messages: menus, accelerator keys, closing the frame, right clicks on a
// list box through its subclass; and painting through WM_PAINT.
#include <QApplication>
#include <QTest>

#include "pm/tests/fixture.h"

namespace pm_testing {
namespace {

// Starts each test with a visible frame, a list box owned by the client, and an empty message
// record.
class PmInputTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    CreateFrame();
    list_ = WinCreateWindow(client_, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL, 20, 100, 300, 400,
                            client_, HWND_TOP, 140, nullptr, nullptr);
    pm::test::ProcessEvents();
    // Creating the windows sends the client messages too, WM_CREATE among them. Without this clear
    // they would stand ahead of the input that the tests compare.
    Received().clear();
  }

  HWND list_ = NULLHANDLE;
};

TEST_F(PmInputTest, MenuItemsSendTheirCommandToTheClient) {
  pm::test::ActivateMenuItem(frame_, kCmdHelp);
  pm::test::ActivateMenuItem(frame_, kCmdExit);
  // The disabled item adds nothing, so three activations leave two commands.
  pm::test::ActivateMenuItem(frame_, kCmdDisabled);
  EXPECT_EQ(Commands(), (std::vector<std::pair<USHORT, USHORT>>{{kCmdHelp, CMDSRC_MENU},
                                                                {kCmdExit, CMDSRC_MENU}}));
}

TEST_F(PmInputTest, MenuShowsMnemonicsAndTheKeyColumn) {
  // Each bar entry is followed by its own items. The tilde is gone, the tab before the key stays,
  // the separator is left out, and the ampersand in "Save & Go" is plain text.
  EXPECT_EQ(pm::test::MenuTexts(frame_),
            (std::vector<std::string>{"Files", "Exit\tF3", "Save & Go", "Help", "Instructions",
                                      "Product Information", "Disabled"}));
}

TEST_F(PmInputTest, AcceleratorKeysSendTheirCommandWhereverTheFocusIs) {
  pm::test::Key(client_, VK_F3);
  // The key goes to the list here, yet the command is recorded by the client's procedure.
  pm::test::Key(list_, VK_F1);
  pm::test::Key(list_, VK_F2);  // no accelerator: goes to the list as a key
  EXPECT_EQ(Commands(), (std::vector<std::pair<USHORT, USHORT>>{{kCmdExit, CMDSRC_ACCELERATOR},
                                                                {kCmdHelp, CMDSRC_ACCELERATOR}}));
}

TEST_F(PmInputTest, CharacterAcceleratorWithControl) {
  pm::test::Key(client_, VK_F3);  // makes sure keys reach the frame at all
  Received().clear();
  // These keys go straight to Qt's visible top-level windows. Both presses are made, and a single
  // expected command shows that plain Q did not match the accelerator.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible()) {
      QTest::keyClick(widget, Qt::Key_Q, Qt::ControlModifier);
      QTest::keyClick(widget, Qt::Key_Q);  // without Control it is just a key
    }
  }
  EXPECT_EQ(Commands(), (std::vector<std::pair<USHORT, USHORT>>{{kCmdSave, CMDSRC_ACCELERATOR}}));
}

TEST_F(PmInputTest, ClosingTheFrameAsksTheClientAndDoesNotClose) {
  pm::test::CloseFrame(frame_);
  // The user's close reaches the client as a single WM_CLOSE; nothing else may be recorded with
  // it.
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].msg, WM_CLOSE);
  EXPECT_EQ(Received()[0].hwnd, client_);
  // Lets any pending work run first, so that a frame closing late would be noticed. The WM_QUIT
  // stays queued through this call.
  pm::test::ProcessEvents();
  EXPECT_TRUE(pm::test::IsVisible(frame_));
  EXPECT_TRUE(pm::test::QuitPosted()) << "WinDefWindowProc answers WM_CLOSE with WM_QUIT";
}

// A subclass of the list box that records button-2 clicks and passes everything on, or
// swallows them.
PFNWP list_previous = nullptr;
// Kept at file scope because a window procedure is a plain function and cannot capture a test's
// locals.
std::vector<Seen> list_seen;
bool swallow = false;

MRESULT ListSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON2CLICK) {
    list_seen.push_back(Seen{hwnd, msg, mp1, mp2});
    if (swallow) {
      return TRUE;
    }
  }
  // Forwarding is what keeps the list working: its own handling of clicks, keys and LM_ messages
  // lies behind this pointer.
  return list_previous(hwnd, msg, mp1, mp2);
}

int Count(const std::vector<ULONG>& messages, ULONG msg) {
  return static_cast<int>(std::count(messages.begin(), messages.end(), msg));
}

TEST_F(PmInputTest, RightClickReachesTheSubclassWithItsPositionAndTheListStillGetsIt) {
  list_seen.clear();
  swallow = false;
  // The returned procedure must be stored before the next message reaches the list, since
  // ListSubclass calls through it.
  list_previous = WinSubclassWindow(list_, ListSubclass);
  pm::test::RightClick(list_, 10, 20);
  ASSERT_EQ(list_seen.size(), 1u);
  // The position travels in mp1, x in the low half and y in the high half.
  EXPECT_EQ(SHORT1FROMMP(list_seen[0].mp1), 10);
  EXPECT_EQ(SHORT2FROMMP(list_seen[0].mp1), 20);
  EXPECT_EQ(Count(pm::test::DefaultProcessed(list_), WM_BUTTON2CLICK), 1);

  swallow = true;
  pm::test::RightClick(list_, 50, 300);
  ASSERT_EQ(list_seen.size(), 2u);
  EXPECT_EQ(SHORT2FROMMP(list_seen[1].mp1), 300);
  // The count covers both clicks. The first was passed on and the second swallowed, so list_seen
  // grows to 2 while this stays at 1.
  EXPECT_EQ(Count(pm::test::DefaultProcessed(list_), WM_BUTTON2CLICK), 1);
}

TEST_F(PmInputTest, LeftClicksGoThroughTheProcedureToo) {
  WinSendMsg(list_, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("only"));
  list_seen.clear();
  list_previous = WinSubclassWindow(list_, ListSubclass);
  pm::test::SelectItem(list_, 0);
  // One selecting click gives three messages: button down, button up and the click itself. They
  // pass through ListSubclass unrecorded and are counted where the list handles them.
  const std::vector<ULONG> seen = pm::test::DefaultProcessed(list_);
  EXPECT_EQ(Count(seen, WM_BUTTON1DOWN), 1);
  EXPECT_EQ(Count(seen, WM_BUTTON1UP), 1);
  EXPECT_EQ(Count(seen, WM_BUTTON1CLICK), 1);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list_, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)), 0);
}

// The client paints itself the way the program does.
MRESULT PaintingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL rect{};
    RECTL update{};
    // Fills the whole window rather than the update rectangle, so the pixels come out the same
    // whatever part was invalid.
    WinQueryWindowRect(hwnd, &rect);
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
    // Switches the presentation space to RGB values; without it the colours below would be taken
    // as colour indexes.
    GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(hps, &rect, 0xE9F2FA);
    RECTL corner{0, 0, 10, 5};  // lower-left corner, y upward
    WinFillRect(hps, &corner, 0x102030);
    WinEndPaint(hps);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(PmInputTest, PaintingFillsRealPixels) {
  ASSERT_TRUE(WinRegisterClass(hab_, "Painting", PaintingProc, CS_SIZEREDRAW, 0));
  ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
  HWND client = NULLHANDLE;
  ASSERT_NE(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Painting", "", 0, NULLHANDLE,
                               kMainId, &client),
            NULLHANDLE);
  const HWND button = WinCreateWindow(client, WC_BUTTON, "OK", WS_VISIBLE, 100, 100, 80, 30, client,
                                      HWND_TOP, 1, nullptr, nullptr);
  ASSERT_NE(button, NULLHANDLE);
  WinInvalidateRegion(client, NULLHANDLE, FALSE);
  pm::test::ProcessEvents();

  const pm::test::Pixels pixels = pm::test::Grab(client);
  ASSERT_EQ(pixels.width, 920);
  ASSERT_EQ(pixels.height, 560);
  EXPECT_EQ(pixels.At(400, 10), 0xE9F2FAu);
  // Grabbed rows count from the top. The corner fills y 0 to 4, which in a height of 560 is rows
  // 555 to 559, so row 559 is inside it and row 553 is already background.
  EXPECT_EQ(pixels.At(5, 559), 0x102030u) << "y counts upward from the bottom";
  EXPECT_EQ(pixels.At(5, 553), 0xE9F2FAu);
  // The button spans x 100 to 180 and y 100 to 130, so this pixel lies near its middle.
  EXPECT_NE(pixels.At(140, 560 - 115), 0xE9F2FAu) << "the button paints itself";
}

TEST_F(PmInputTest, PaintingOutsideAPaintEventDrawsNothingAndFailsNothing) {
  // No WM_PAINT is being handled here, but the caller still gets a usable handle and need not
  // treat this as an error.
  const HPS hps = WinBeginPaint(client_, NULLHANDLE, nullptr);
  ASSERT_NE(hps, NULLHANDLE);
  RECTL rect{0, 0, 10, 10};
  EXPECT_TRUE(WinFillRect(hps, &rect, 0));
  EXPECT_TRUE(WinEndPaint(hps));
  // The first WinEndPaint released the handle, so ending it again is refused.
  EXPECT_FALSE(WinEndPaint(hps));
}

}  // namespace
}  // namespace pm_testing
