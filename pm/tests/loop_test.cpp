#include "pm/tests/fixture.h"

namespace pm_testing {
namespace {

class LoopTest : public LayerTest {};

TEST_F(LoopTest, PostedMessagesArriveInOrderAndQuitEndsTheLoop) {
  CreateFrame();
  Received().clear();
  ASSERT_TRUE(WinPostMsg(client_, WM_USER + 1, 1, 0));
  ASSERT_TRUE(WinPostMsg(client_, WM_USER + 2, 2, 0));
  ASSERT_TRUE(WinPostMsg(client_, WM_QUIT, 0, 0));
  ASSERT_TRUE(WinPostMsg(client_, WM_USER + 3, 3, 0));
  QMSG qmsg{};
  std::vector<ULONG> dispatched;
  while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) {
    dispatched.push_back(qmsg.msg);
    WinDispatchMsg(hab_, &qmsg);
  }
  EXPECT_EQ(qmsg.msg, WM_QUIT);
  EXPECT_EQ(dispatched, (std::vector<ULONG>{WM_USER + 1, WM_USER + 2}));
  const std::vector<Seen> expected = {{client_, WM_USER + 1, 1, 0}, {client_, WM_USER + 2, 2, 0}};
  EXPECT_EQ(Received(), expected);
}

}  // namespace
}  // namespace pm_testing
