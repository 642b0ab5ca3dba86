/*
 * Gives each test a new anchor block, queue and "Recording" class, and keeps what the class's
 * procedure receives in one process-wide list. SetUp empties that list, RecordingProc appends to
 * it, and Commands picks the WM_COMMANDs out of it.
 */
#include "pm/tests/fixture.h"

namespace pm_testing {

std::vector<Seen>& Received() {
  static std::vector<Seen> received;
  return received;
}

MRESULT RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT && msg != WM_SIZE && msg != WM_MOUSEMOVE) {
    Received().push_back(Seen{hwnd, msg, mp1, mp2});
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::vector<std::pair<USHORT, USHORT>> Commands() {
  std::vector<std::pair<USHORT, USHORT>> commands;
  for (const Seen& seen : Received()) {
    if (seen.msg == WM_COMMAND) {
      commands.emplace_back(SHORT1FROMMP(seen.mp1), SHORT1FROMMP(seen.mp2));
    }
  }
  return commands;
}

void LayerTest::SetUp() {
  Received().clear();
  hab_ = WinInitialize(0);
  ASSERT_NE(hab_, NULLHANDLE);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ASSERT_NE(hmq_, NULLHANDLE);
  ASSERT_TRUE(WinRegisterClass(hab_, "Recording", RecordingProc, CS_SIZEREDRAW, 0));
}

// The handle members keep their old values, which does no harm because gtest builds a new fixture
// object for each test.
void LayerTest::TearDown() {
  pm::test::Reset();
}

HWND LayerTest::CreateFrame(ULONG flags) {
  frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Recording", "", CS_SIZEREDRAW,
                              NULLHANDLE, kMainId, &client_);
  pm::test::ProcessEvents();
  return frame_;
}

}  // namespace pm_testing
