// The anchor block, the queue and the loop: posted against sent messages, WM_QUIT, idle actions,
// failures on demand, and the string table.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "pm/tests/fixture.h"

namespace pm_testing {
namespace {

class PmLoopTest : public LayerTest {};

// A procedure that, while handling WM_USER, sends one message and posts another.
MRESULT SendAndPostProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) {
    // Posted before the send below, yet it must arrive after it. The order in the record therefore
    // comes from posting against sending, not from the order of the calls.
    WinPostMsg(hwnd, WM_USER + 10, 0, 0);
    WinSendMsg(hwnd, WM_USER + 20, 0, 0);
  }
  // Recording happens after the nested send has returned, which is why WM_USER + 20 stands before
  // WM_USER in the record.
  return RecordingProc(hwnd, msg, mp1, mp2);
}

// Leaves out messages below WM_USER, such as those from creating a window, so that tests can
// compare exact lists.
std::vector<ULONG> ReceivedUserMessages() {
  std::vector<ULONG> messages;
  for (const Seen& seen : Received()) {
    if (seen.msg >= WM_USER) {
      messages.push_back(seen.msg);
    }
  }
  return messages;
}

TEST_F(PmLoopTest, PostedMessagesArriveInOrderAndQuitEndsTheLoop) {
  CreateFrame();
  Received().clear();
  ASSERT_TRUE(WinPostMsg(client_, WM_USER + 1, 1, 0));
  ASSERT_TRUE(WinPostMsg(client_, WM_USER + 2, 2, 0));
  ASSERT_TRUE(WinPostMsg(client_, WM_QUIT, 0, 0));
  // Queued behind WM_QUIT to show that the loop stops there: this message is never fetched or
  // recorded.
  ASSERT_TRUE(WinPostMsg(client_, WM_USER + 3, 3, 0));
  EXPECT_TRUE(Received().empty()) << "posting must not call the procedure";

  QMSG qmsg{};
  std::vector<ULONG> dispatched;
  // WinGetMsg returns FALSE for WM_QUIT but still fills in qmsg, so the quit can be read after the
  // loop and is missing from the dispatched list.
  while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) {
    dispatched.push_back(qmsg.msg);
    WinDispatchMsg(hab_, &qmsg);
  }
  EXPECT_EQ(qmsg.msg, WM_QUIT);
  EXPECT_EQ(dispatched, (std::vector<ULONG>{WM_USER + 1, WM_USER + 2}));
  const std::vector<Seen> expected = {{client_, WM_USER + 1, 1, 0}, {client_, WM_USER + 2, 2, 0}};
  EXPECT_EQ(Received(), expected);
}

TEST_F(PmLoopTest, SentMessagesRunAtOncePostedOnesAfterTheCurrentOne) {
  ASSERT_TRUE(WinRegisterClass(hab_, "SendAndPost", SendAndPostProc, 0, 0));
  const HWND hwnd = WinCreateWindow(HWND_DESKTOP, "SendAndPost", "", 0, 0, 0, 10, 10, NULLHANDLE,
                                    HWND_TOP, 1, nullptr, nullptr);
  ASSERT_NE(hwnd, NULLHANDLE);
  Received().clear();

  EXPECT_EQ(WinSendMsg(hwnd, WM_USER, 0, 0), 0u);
  // The sent one has run inside the call; the posted one waits for the loop.
  EXPECT_EQ(ReceivedUserMessages(), (std::vector<ULONG>{WM_USER + 20, WM_USER}));
  pm::test::ProcessEvents();
  EXPECT_EQ(ReceivedUserMessages(), (std::vector<ULONG>{WM_USER + 20, WM_USER, WM_USER + 10}));
}

TEST_F(PmLoopTest, ProcessEventsLeavesQuitQueued) {
  CreateFrame();
  WinPostMsg(client_, WM_CLOSE, 0, 0);  // the recording client lets WinDefWindowProc post WM_QUIT
  // WM_QUIT is posted only while WM_CLOSE is being handled, so it queues up behind this message.
  WinPostMsg(client_, WM_USER + 5, 0, 0);
  pm::test::ProcessEvents();
  EXPECT_TRUE(pm::test::QuitPosted());
  QMSG qmsg{};
  // The quit was left for the program's own loop, which must end at its first WinGetMsg.
  EXPECT_FALSE(WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0));
  EXPECT_EQ(qmsg.msg, WM_QUIT);
}

TEST_F(PmLoopTest, IdleActionsRunInsideTheLoopInOrder) {
  CreateFrame();
  std::vector<int> order;
  // The actions are only stored here and run later, from inside WinGetMsg. They capture by
  // reference, so the locals they use must outlive the loop below.
  pm::test::RunWhenIdle([&] {
    order.push_back(1);
    WinPostMsg(client_, WM_USER + 7, 0, 0);
  });
  pm::test::RunWhenIdle([&] {
    order.push_back(2);
    // Ends the loop: the client's default handling of WM_CLOSE posts WM_QUIT. The close itself
    // never shows up among the dispatched messages.
    pm::test::CloseFrame(frame_);
  });
  QMSG qmsg{};
  std::vector<ULONG> dispatched;
  while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) {
    dispatched.push_back(qmsg.msg);
    WinDispatchMsg(hab_, &qmsg);
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(dispatched, (std::vector<ULONG>{WM_USER + 7}));
  EXPECT_TRUE(pm::test::IsVisible(frame_)) << "closing asks the program; it does not destroy";
}

TEST_F(PmLoopTest, PostingNeedsAQueueAndALiveWindow) {
  CreateFrame();
  ASSERT_TRUE(WinDestroyWindow(frame_));
  // The client went down with its frame, so its handle is dead: posting fails, and sending below
  // answers 0.
  EXPECT_FALSE(WinPostMsg(client_, WM_USER, 0, 0));
  EXPECT_FALSE(WinDestroyWindow(frame_));
  EXPECT_EQ(WinSendMsg(client_, WM_USER, 0, 0), 0u);
  ASSERT_TRUE(WinDestroyMsgQueue(hmq_));
  // A null window addresses the queue itself, so this fails for want of a queue, not of a window.
  EXPECT_FALSE(WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0));
}

TEST_F(PmLoopTest, FailNextFailsTheNamedCallOnce) {
  pm::test::FailNext("WinRegisterClass");
  EXPECT_FALSE(WinRegisterClass(hab_, "Other", RecordingProc, 0, 0));
  EXPECT_TRUE(WinRegisterClass(hab_, "Other", RecordingProc, 0, 0));

  pm::test::FailNext("WinCreateStdWindow");
  ULONG flags = FCF_TITLEBAR;
  // Any value but null will do. It shows that a failed call clears the client handle instead of
  // leaving it as it was.
  HWND client = 123;
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Other", "", 0, NULLHANDLE,
                               kMainId, &client),
            NULLHANDLE);
  EXPECT_EQ(client, NULLHANDLE);
  EXPECT_NE(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Other", "", 0, NULLHANDLE,
                               kMainId, &client),
            NULLHANDLE);

  pm::test::Reset();
  pm::test::FailNext("WinInitialize");
  EXPECT_EQ(WinInitialize(0), NULLHANDLE);
  // After Reset the fixture's hab_ is no longer accepted, so the rest of the test works with this
  // new anchor block.
  const HAB hab = WinInitialize(0);
  ASSERT_NE(hab, NULLHANDLE);
  pm::test::FailNext("WinCreateMsgQueue");
  EXPECT_EQ(WinCreateMsgQueue(hab, 0), NULLHANDLE);
  EXPECT_NE(WinCreateMsgQueue(hab, 0), NULLHANDLE);

  // A name that cannot be made to fail throws, so a misspelt one does not go unnoticed.
  EXPECT_THROW(pm::test::FailNext("WinBogus"), std::invalid_argument);
}

// A class needs an anchor block and a procedure, and a frame needs a registered client class.
TEST_F(PmLoopTest, ClassesAndFramesNeedWhatTheyName) {
  EXPECT_FALSE(WinRegisterClass(NULLHANDLE, "X", RecordingProc, 0, 0));
  EXPECT_FALSE(WinRegisterClass(hab_, "X", nullptr, 0, 0));
  ULONG flags = FCF_TITLEBAR;
  HWND client = NULLHANDLE;
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "NotRegistered", "", 0, NULLHANDLE,
                               kMainId, &client),
            NULLHANDLE);
}

TEST_F(PmLoopTest, LoadStringCutsToTheBuffer) {
  struct Case {
    ULONG id;
    LONG size;
    const char* text;
  };
  // The size includes the ending zero. "Pellucor" has 8 characters, so it fits in 9 bytes and
  // loses its last letter in 8; a size of 1 leaves room for the zero alone. Id 99 is not in the
  // table and gives an empty string.
  const Case cases[] = {
      {0, 60, "Pellucor"}, {0, 9, "Pellucor"},    {0, 8, "Pelluco"},
      {0, 1, ""},          {2, 11, "The standa"}, {99, 60, ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    // The marker shows up any write beyond the given size. The buffer is larger than the largest
    // size, 60, so buffer[c.size] is always inside it.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    const LONG length = WinLoadString(hab_, NULLHANDLE, c.id, c.size, buffer);
    EXPECT_STREQ(buffer, c.text) << c.id << " in " << c.size;
    EXPECT_EQ(length, static_cast<LONG>(std::strlen(c.text)));
    EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer";
  }
}

TEST_F(PmLoopTest, ResetAllowsAFreshStart) {
  CreateFrame();
  // Left in the queue on purpose, so that Reset has a pending message as well as a window to clear
  // away.
  WinPostMsg(client_, WM_USER, 0, 0);
  pm::test::Reset();
  EXPECT_FALSE(pm::test::IsVisible(frame_));
  const HAB hab = WinInitialize(0);
  ASSERT_NE(hab, NULLHANDLE);
  ASSERT_NE(WinCreateMsgQueue(hab, 0), NULLHANDLE);
  EXPECT_FALSE(pm::test::QuitPosted());
  EXPECT_FALSE(WinRegisterClass(hab_, "Recording", RecordingProc, 0, 0)) << "old anchor block";
}

}  // namespace
}  // namespace pm_testing
