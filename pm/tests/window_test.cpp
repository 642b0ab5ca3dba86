// Windows and controls: creation, procedure chains, ids, texts, states, positions, list boxes.
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QScrollBar>

#include "pm/tests/fixture.h"

namespace pm_testing {
namespace {

// The ids come back in messages: the list's in WM_CONTROL, the button's in WM_COMMAND.
constexpr ULONG kListId = 140;
constexpr ULONG kButtonId = 150;
constexpr ULONG kListStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | LS_HORZSCROLL;
constexpr ULONG kButtonStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;

// Starts each test with a frame whose client is both parent and owner of a list box and a button,
// so notifications and commands from either end up in the record.
class PmWindowTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    CreateFrame();
    list_ = WinCreateWindow(client_, WC_LISTBOX, "MYM Accounts", kListStyle, 20, 100, 300, 400,
                            client_, HWND_TOP, kListId, nullptr, nullptr);
    button_ = WinCreateWindow(client_, WC_BUTTON, "Load MYM Accounts", kButtonStyle, 35, 20, 250,
                              45, client_, HWND_TOP, kButtonId, nullptr, nullptr);
    pm::test::ProcessEvents();
    // Drops the messages that creation caused, so a test sees only what it sets off itself.
    Received().clear();
  }

  // Appends the text at the end. It goes through the list's window procedure, so subclasses see it
  // too.
  void Insert(const char* text) {
    WinSendMsg(list_, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text));
  }
  // LIT_NONE is negative while SHORT1FROMMR gives an unsigned value; without the cast the two
  // would not compare equal.
  SHORT Selection() {
    return static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(list_, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
  }

  HWND list_ = NULLHANDLE;
  HWND button_ = NULLHANDLE;
};

// Subclass procedures of a list box, each calling the one before it.
PFNWP outer_previous = nullptr;
PFNWP inner_previous = nullptr;
// Notes which procedure ran, for LM_INSERTITEM only, so that other messages do not disturb the
// expected order.
std::vector<std::string> chain;

MRESULT InnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == LM_INSERTITEM) {
    chain.push_back("inner");
  }
  return inner_previous(hwnd, msg, mp1, mp2);
}

MRESULT OuterProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == LM_INSERTITEM) {
    chain.push_back("outer");
  }
  return outer_previous(hwnd, msg, mp1, mp2);
}

// Leaves the frame to the test itself, because PmWindowTest would already have cleared the
// creation messages that are checked here.
class PmFrameTest : public LayerTest {};

TEST_F(PmFrameTest, ClientGetsCreateBeforeTheFrameCallReturns) {
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU;
  HWND client = NULLHANDLE;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Recording", "",
                                        CS_SIZEREDRAW, NULLHANDLE, kMainId, &client);
  ASSERT_NE(frame, NULLHANDLE);
  ASSERT_FALSE(Received().empty());
  // WM_CREATE must be the very first message, and it carries the same handle that the call later
  // returns through its last argument.
  EXPECT_EQ(Received().front().msg, WM_CREATE);
  EXPECT_EQ(Received().front().hwnd, client);
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
  EXPECT_TRUE(pm::test::IsVisible(frame));
}

TEST_F(PmWindowTest, SubclassesChainToTheListBoxItself) {
  chain.clear();
  inner_previous = WinSubclassWindow(list_, InnerProc);
  ASSERT_NE(inner_previous, nullptr);
  outer_previous = WinSubclassWindow(list_, OuterProc);
  // WinSubclassWindow returns the procedure in force until then, which is now InnerProc. A message
  // thus runs from OuterProc to InnerProc and on to the list box.
  EXPECT_EQ(outer_previous, InnerProc);

  Insert("one");
  EXPECT_EQ(chain, (std::vector<std::string>{"outer", "inner"}));
  // The item is really there, so the message got through both subclasses to the list box.
  EXPECT_EQ(pm::test::ListItems(list_), (std::vector<std::string>{"one"}));
  EXPECT_EQ(WinSubclassWindow(NULLHANDLE, OuterProc), nullptr);
}

TEST_F(PmWindowTest, ListBoxMessages) {
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list_, LM_QUERYITEMCOUNT, 0, 0)), 0u);
  EXPECT_EQ(Selection(), LIT_NONE);
  Insert("Checking - 1234");
  Insert("Savings - 99");
  // Inserting at 0 returns the new item's index and moves the others down by one.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list_, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP("First"))), 0u);
  EXPECT_EQ(pm::test::ListItems(list_),
            (std::vector<std::string>{"First", "Checking - 1234", "Savings - 99"}));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list_, LM_QUERYITEMCOUNT, 0, 0)), 3u);
  // The length leaves out the ending zero: "Checking - 1234" has 15 characters.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list_, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(1), 0)), 15u);

  char buffer[8];
  // The first parameter packs the item index and the buffer size. Eight bytes hold 7 characters
  // and the zero, so the text is cut to "Checkin" and 7 is returned.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list_, LM_QUERYITEMTEXT, MPFROM2SHORT(1, sizeof buffer),
                                  MPFROMP(buffer))),
            7u);
  EXPECT_STREQ(buffer, "Checkin");

  EXPECT_TRUE(WinSendMsg(list_, LM_SELECTITEM, MPFROMSHORT(2), TRUE));
  EXPECT_EQ(Selection(), 2);
  EXPECT_TRUE(WinSendMsg(list_, LM_DELETEALL, 0, 0));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list_, LM_QUERYITEMCOUNT, 0, 0)), 0u);
  // Emptying the list must drop the selection as well; item 2 was selected and no longer exists.
  EXPECT_EQ(Selection(), LIT_NONE);
  EXPECT_TRUE(pm::test::ShownItems(list_).empty());
}

TEST_F(PmWindowTest, InsertMultItemsInsertsInOrderAsOneChange) {
  Insert("first");
  Insert("last");
  const PCSZ texts[] = {"two", "three", "four"};
  // Asks for 3 texts from index 1 on, so they land between "first" and "last".
  LBOXINFO where{1, 3, 0, 0};
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list_, LM_INSERTMULTITEMS, MPFROMP(&where), MPFROMP(texts))), 3u);
  where = {LIT_END, 1, 0, 0};
  // The count decides how much of the array is read: with 1, only "two" is taken, and LIT_END puts
  // it after "last".
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list_, LM_INSERTMULTITEMS, MPFROMP(&where), MPFROMP(texts))), 1u);
  const std::vector<std::string> expected = {"first", "two", "three", "four", "last", "two"};
  EXPECT_EQ(pm::test::ListItems(list_), expected);
  // Compares what the widget shows with what the list box holds, since an insertion has to reach
  // both.
  EXPECT_EQ(pm::test::ShownItems(list_), expected);
  // Without the info structure nothing is inserted and the count returned is 0.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list_, LM_INSERTMULTITEMS, MPVOID, MPFROMP(texts))), 0u);
  EXPECT_EQ(pm::test::ListItems(list_).size(), expected.size());
}

// Every line has one size, as wide as the widest line: the scroll bar reaches the end of the
// widest line wherever it is, and the list forgets it when emptied.
TEST_F(PmWindowTest, HorizontalScrollReachesTheEndOfTheWidestLine) {
  QListWidget* list = nullptr;
  // The layer hands out only window handles, so the Qt widget behind the list is searched for. The
  // test's list box is the one expected to be visible.
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* found = qobject_cast<QListWidget*>(widget); found != nullptr && found->isVisible()) {
      list = found;
    }
  }
  ASSERT_NE(list, nullptr);
  const std::string wide(120, 'W');
  // The wide text stands in the middle, so a width taken from just the first or the last item
  // would be too small.
  for (const char* text : {"short", wide.c_str(), "short again"}) {
    Insert(text);
  }
  pm::test::ProcessEvents();
  const int needed = list->fontMetrics().horizontalAdvance(QString::fromStdString(wide));
  // The furthest scroll position plus the visible width is how far into a line the user can see.
  EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), needed);

  WinSendMsg(list_, LM_DELETEALL, 0, 0);
  Insert("short");
  pm::test::ProcessEvents();
  // A range above 0 here would mean that the width of the deleted line was still remembered.
  EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
}

TEST_F(PmWindowTest, SelectionTellsTheOwnerButDeletingAllDoesNot) {
  Insert("a");
  Insert("b");
  pm::test::SelectItem(list_, 1);
  EXPECT_EQ(Selection(), 1);
  // The owner gets exactly one message. Its first parameter packs the list's id with LN_SELECT,
  // and the second is the list's handle.
  const std::vector<Seen> expected = {
      {client_, WM_CONTROL, MPFROM2SHORT(kListId, LN_SELECT), list_}};
  EXPECT_EQ(Received(), expected);

  Received().clear();
  WinSendMsg(list_, LM_DELETEALL, 0, 0);
  pm::test::ProcessEvents();
  // The selected item went away too, and still the owner must not hear of it as a new selection.
  EXPECT_TRUE(Received().empty());
}

TEST_F(PmWindowTest, ListBoxShowsFixedPitchWithAHorizontalScrollBar) {
  EXPECT_TRUE(pm::test::IsFixedPitch(list_)) << pm::test::FontFamily(list_);
  EXPECT_FALSE(pm::test::IsFixedPitch(button_));
}

TEST_F(PmWindowTest, EightBitTextIsShownAsCodePage850AndReturnedAsGiven) {
  // The lone byte 0x82 is not valid UTF-8, so this text is converted for display. The next one is
  // valid already and must not be converted a second time.
  Insert("Caf\x82 - 12");
  Insert("Caf\xC3\xA9 - 13");
  EXPECT_EQ(pm::test::ShownItems(list_),
            (std::vector<std::string>{"Caf\xC3\xA9 - 12", "Caf\xC3\xA9 - 13"}));
  char buffer[32];
  WinSendMsg(list_, LM_QUERYITEMTEXT, MPFROM2SHORT(0, sizeof buffer), MPFROMP(buffer));
  // A query gives back the program's own bytes, not the converted text on the screen.
  EXPECT_STREQ(buffer, "Caf\x82 - 12");

  ASSERT_TRUE(WinSetWindowText(button_, "S\x9A\xE1"));
  EXPECT_EQ(pm::test::ShownText(button_), "S\xC3\x9C\xC3\x9F");
  // The length counts the bytes as given: 3, although the text shown takes 5 bytes in UTF-8.
  EXPECT_EQ(WinQueryWindowText(button_, sizeof buffer, buffer), 3);
  EXPECT_STREQ(buffer, "S\x9A\xE1");
  // A size of 2 holds one character and the ending zero.
  EXPECT_EQ(WinQueryWindowText(button_, 2, buffer), 1);
  EXPECT_STREQ(buffer, "S");

  char title[60];
  WinLoadString(hab_, NULLHANDLE, kStringCp850, sizeof title, title);
  WinSetWindowText(frame_, title);
  // A title from the string table follows the same rule: converted where it is shown, unchanged
  // where it is read back.
  EXPECT_EQ(pm::test::ShownText(frame_), "Caf\xC3\xA9 cr\xC3\xAAme");
  EXPECT_EQ(pm::test::WindowText(frame_), "Caf\x82 cr\x88me");
}

TEST_F(PmWindowTest, ButtonClickSendsCommandToTheOwnerUnlessDisabled) {
  pm::test::Click(button_);
  EXPECT_EQ(Commands(), (std::vector<std::pair<USHORT, USHORT>>{{kButtonId, CMDSRC_PUSHBUTTON}}));

  Received().clear();
  ASSERT_TRUE(WinEnableWindow(button_, FALSE));
  EXPECT_FALSE(WinIsWindowEnabled(button_));
  pm::test::Click(button_);
  // A click on a disabled button must not send its command.
  EXPECT_TRUE(Commands().empty());

  ASSERT_TRUE(WinEnableWindow(button_, TRUE));
  EXPECT_TRUE(WinIsWindowEnabled(button_));
  // A BM_CLICK from the program has the same effect as the user's click, including the source
  // CMDSRC_PUSHBUTTON.
  WinSendMsg(button_, BM_CLICK, 0, 0);
  EXPECT_EQ(Commands(), (std::vector<std::pair<USHORT, USHORT>>{{kButtonId, CMDSRC_PUSHBUTTON}}));
}

TEST_F(PmWindowTest, ControlsCreatedDisabledStayDisabled) {
  // WS_DISABLED in the creation style is enough; no WinEnableWindow call is needed.
  const HWND disabled =
      WinCreateWindow(client_, WC_BUTTON, "Export to QIF", kButtonStyle | WS_DISABLED, 640, 20, 250,
                      45, client_, HWND_TOP, 153, nullptr, nullptr);
  EXPECT_FALSE(WinIsWindowEnabled(disabled));
  pm::test::Click(disabled);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(WinWindowFromID(client_, 153), disabled);
  // An id that no child of the client has gives a null handle.
  EXPECT_EQ(WinWindowFromID(client_, 999), NULLHANDLE);
}

TEST_F(PmWindowTest, PositionsCountFromTheLowerLeftAndStayThereWhenTheClientGrows) {
  const RECTL list = pm::test::WindowRect(list_);
  // Created at 20, 100 with a size of 300 by 400, so the right edge is 20 + 300 = 320 and the top
  // 100 + 400 = 500.
  EXPECT_EQ(list.xLeft, 20);
  EXPECT_EQ(list.yBottom, 100);
  EXPECT_EQ(list.xRight, 320);
  EXPECT_EQ(list.yTop, 500);
  RECTL client{};
  ASSERT_TRUE(WinQueryWindowRect(client_, &client));
  EXPECT_EQ(client.xRight, 920);
  EXPECT_EQ(client.yTop, 560);

  QMainWindow* frame = nullptr;
  // The frame is resized through its Qt window, as a user would do it, so the layer has to notice
  // the change by itself.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* main = dynamic_cast<QMainWindow*>(widget); main != nullptr && main->isVisible()) {
      frame = main;
    }
  }
  ASSERT_NE(frame, nullptr);
  // The client takes up the whole gain and grows from 560 to 660. Qt counts from the top, so the
  // controls must move down by 100 there to keep their distance from the bottom.
  frame->resize(frame->width(), frame->height() + 100);
  pm::test::ProcessEvents();
  ASSERT_TRUE(WinQueryWindowRect(client_, &client));
  EXPECT_EQ(client.yTop, 660);
  EXPECT_EQ(pm::test::WindowRect(list_).yBottom, 100);
  EXPECT_EQ(pm::test::WindowRect(button_).yBottom, 20);
}

TEST_F(PmWindowTest, SwitchEntryIsOnePerWindowAndGoesWithIt) {
  SWCNTRL entry{};
  entry.hwnd = frame_;
  entry.uchVisibility = SWL_VISIBLE;
  entry.fbJump = SWL_JUMPABLE;
  std::strcpy(entry.szSwtitle, "Pellucor");
  entry.bProgType = PROG_PM;
  EXPECT_NE(WinAddSwitchEntry(&entry), NULLHANDLE);
  // Adding the same window again succeeds, but the list must still hold a single entry for it.
  EXPECT_NE(WinAddSwitchEntry(&entry), NULLHANDLE);
  ASSERT_EQ(pm::test::SwitchEntries().size(), 1u);
  EXPECT_EQ(pm::test::SwitchEntries()[0].title, "Pellucor");
  EXPECT_EQ(pm::test::SwitchEntries()[0].hwnd, frame_);
  EXPECT_EQ(pm::test::ShownText(frame_), "Pellucor") << "an untitled frame takes the entry's title";

  WinDestroyWindow(frame_);
  // No call removes the entry; destroying its window has to do that.
  EXPECT_TRUE(pm::test::SwitchEntries().empty());
}

// The owner of a button that destroys the whole frame when the button is clicked.
HWND frame_to_destroy = NULLHANDLE;
// Destroys the button, the client and the frame while the button's own click is still being
// handled. It returns at once because hwnd no longer exists by then.
MRESULT DestroyOnCommandProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) {
    WinDestroyWindow(frame_to_destroy);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(PmWindowTest, AWindowMayBeDestroyedFromInsideItsOwnInput) {
  // Must be set before the click, since the procedure reads the handle from this global.
  frame_to_destroy = frame_;
  WinSubclassWindow(client_, DestroyOnCommandProc);
  pm::test::Click(button_);
  // Gives any work left over from the click a chance to run, now that its windows are gone.
  pm::test::ProcessEvents();
  EXPECT_FALSE(pm::test::IsVisible(frame_));
  // The client handle is dead, so the lookup finds nothing, though a button with this id was there
  // before.
  EXPECT_EQ(WinWindowFromID(client_, kButtonId), NULLHANDLE);
}

TEST_F(PmWindowTest, DestroyingTheFrameDestroysItsChildrenParentFirst) {
  // Clears the record so that its first entry belongs to the destruction.
  Received().clear();
  ASSERT_TRUE(WinDestroyWindow(frame_));
  ASSERT_FALSE(Received().empty());
  // The client hears of its destruction before any other message is recorded.
  EXPECT_EQ(Received().front().msg, WM_DESTROY);
  EXPECT_EQ(Received().front().hwnd, client_);
  // Handles of destroyed children stay harmless to use: a message answers 0, and the button counts
  // as not enabled.
  EXPECT_EQ(WinSendMsg(list_, LM_QUERYITEMCOUNT, 0, 0), 0u);
  EXPECT_FALSE(WinIsWindowEnabled(button_));
  pm::test::ProcessEvents();
  EXPECT_FALSE(pm::test::IsVisible(frame_));
}

}  // namespace
}  // namespace pm_testing
