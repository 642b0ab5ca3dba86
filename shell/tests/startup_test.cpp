// Start-up and teardown: the exit code, the start-up error boxes, the globals afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pm/pm_test.h"
#include "shell/shell.h"

namespace pellucor {
namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { pm::test::Reset(); }
  void TearDown() override { pm::test::Reset(); }
};

void ExpectGlobalsEmpty() {
  EXPECT_EQ(hab, NULLHANDLE);
  EXPECT_EQ(hmq, NULLHANDLE);
  EXPECT_EQ(hwndFrame, NULLHANDLE);
  EXPECT_EQ(hwndClient, NULLHANDLE);
  EXPECT_STREQ(szAppName, "");
  EXPECT_EQ(mymL, nullptr);
  EXPECT_EQ(usMYMLCount, 0u);
}

struct FailureCase {
  const char* function;
  const char* message;  // the error box's text; null when none is shown
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.function;
}

class StartupFailureTest : public StartupTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartupFailureTest, EndsWithExitCodeOneAndTheRightBox) {
  const FailureCase& c = GetParam();
  pm::test::FailNext(c.function);
  EXPECT_EQ(RunProgram(), 1);
  const auto& boxes = pm::test::MessageBoxes();
  if (c.message == nullptr) {
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(pm::test::Alarms(), 0);
  } else {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].caption, "");  // the title is not loaded yet
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ERROR | MB_SYSTEMMODAL);
    EXPECT_EQ(boxes[0].parent, HWND_DESKTOP);
    EXPECT_EQ(boxes[0].owner, HWND_DESKTOP);
    EXPECT_EQ(boxes[0].id, 256u);
    EXPECT_EQ(pm::test::Alarms(), 1);
  }
  EXPECT_TRUE(pm::test::SwitchEntries().empty());
  ExpectGlobalsEmpty();
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, StartupFailureTest,
    ::testing::Values(FailureCase{"WinInitialize", nullptr},
                      FailureCase{"WinCreateMsgQueue", nullptr},
                      FailureCase{"WinRegisterClass", "Window class could not be registered."},
                      FailureCase{"WinCreateStdWindow",
                                  "The standard windows could not be created."}),
    [](const ::testing::TestParamInfo<FailureCase>& case_info) {
      return case_info.param.function;
    });

// The whole program as main() runs it, the user working inside its message loop.
TEST_F(StartupTest, RunProgramEndsWithExitCodeZeroWhenTheUserQuits) {
  bool ran = false;
  pm::test::RunWhenIdle([&] {
    ran = true;
    EXPECT_EQ(pm::test::WindowText(hwndFrame), "Pellucor");
    pm::test::OnNextModal([](HWND dialog) {
      pm::test::ChooseFile(dialog, std::string(PELLUCOR_SAMPLES_DIR) + "/accounts.csv");
    });
    pm::test::Click(WinWindowFromID(hwndClient, 150));
    pm::test::ProcessEvents();
    EXPECT_EQ(usMYMLCount, 6u);
    pm::test::Key(hwndFrame, VK_F3);
  });
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(pm::test::MessageBoxes().empty());
  ExpectGlobalsEmpty();  // the table was released on the way out
}

// The steps of RunProgram one by one, with the user closing the window in between.
TEST_F(StartupTest, NormalRunEndsWithExitCodeZeroAndLeavesNothingBehind) {
  ASSERT_TRUE(StartProgram());
  pm::test::ProcessEvents();
  EXPECT_TRUE(pm::test::IsVisible(hwndFrame));
  EXPECT_NE(WinWindowFromID(hwndClient, 140), NULLHANDLE);
  EXPECT_EQ(pm::test::SwitchEntries().size(), 1u);

  pm::test::CloseFrame(hwndFrame);
  pm::test::ProcessEvents();
  ASSERT_TRUE(pm::test::QuitPosted());
  RunMessageLoop();
  ReleaseAccountTable();
  EndProgram();
  ExpectGlobalsEmpty();
  EXPECT_TRUE(pm::test::MessageBoxes().empty());
}

}  // namespace
}  // namespace pellucor
