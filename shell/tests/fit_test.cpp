// The main window and its dialogs on screens of different sizes and scale factors: whole on the
// free area of the screen, every control inside its window, the controls where the layout puts
// them, and a frame that cannot be made so small that a control is cut.
//
// The normal test run has a screen with room for the window at its layout size; CTest runs these
// tests again on screens too small for it (see shell/CMakeLists.txt), where the tests that need
// the one or the other kind of screen skip themselves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "shell/tests/session.h"

namespace pellucor::testing {
namespace {

constexpr LONG kLayoutWidth = 920;  // the client the layout is made for
constexpr LONG kLayoutHeight = 560;
constexpr LONG kControlsRight = 890;  // how far the controls reach
constexpr LONG kControlsTop = 524;    // the lists' labels

LONG Width(const RECTL& r) {
  return r.xRight - r.xLeft;
}
LONG Height(const RECTL& r) {
  return r.yTop - r.yBottom;
}

std::string Show(const RECTL& r) {
  return "(" + std::to_string(r.xLeft) + ", " + std::to_string(r.yBottom) + ") - (" +
         std::to_string(r.xRight) + ", " + std::to_string(r.yTop) + ")";
}

::testing::AssertionResult Inside(const RECTL& inner, const RECTL& outer) {
  if (inner.xLeft >= outer.xLeft && inner.yBottom >= outer.yBottom &&
      inner.xRight <= outer.xRight && inner.yTop <= outer.yTop) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << Show(inner) << " is not inside " << Show(outer);
}

// The window's own area, in the coordinates its children's WindowRect values are in.
RECTL Area(HWND hwnd) {
  const RECTL rect = pm::test::WindowRect(hwnd);
  return RECTL{0, 0, Width(rect), Height(rect)};
}

// Whether the window fits the free area of this screen at its layout size (with room to spare
// for a menu bar and decorations).
bool ScreenHasRoom() {
  const RECTL area = pm::test::AvailableDesktopRect();
  return Width(area) >= kLayoutWidth + 40 && Height(area) >= kLayoutHeight + 80;
}

using WindowFit = Session;

TEST_F(WindowFit, TheWholeFrameIsOnTheFreeAreaOfTheScreen) {
  const RECTL frame = pm::test::FrameRect(hwndFrame);
  ASSERT_GT(Width(frame), 0);
  EXPECT_TRUE(Inside(frame, pm::test::AvailableDesktopRect()));
  EXPECT_TRUE(Inside(pm::test::WindowRect(hwndFrame), frame));
}

// One scale for all: each control is where the layout puts it, times the client's width over the
// layout's, and inside the client.
TEST_F(WindowFit, EveryControlIsInsideTheClientWhereTheLayoutPutsIt) {
  const RECTL client = Area(hwndClient);
  const double scale = static_cast<double>(Width(client)) / kLayoutWidth;
  EXPECT_NEAR(Height(client), kLayoutHeight * scale, 1.0);
  for (const PlacedControl& control : kControlLayout) {
    SCOPED_TRACE(control.text);
    const RECTL rect = pm::test::WindowRect(Control(control.id));
    EXPECT_TRUE(pm::test::IsVisible(Control(control.id)));
    EXPECT_TRUE(Inside(rect, client));
    EXPECT_NEAR(rect.xLeft, control.rect.xLeft * scale, 1.0);
    EXPECT_NEAR(rect.yBottom, control.rect.yBottom * scale, 1.0);
    EXPECT_NEAR(rect.xRight, control.rect.xRight * scale, 1.0);
    EXPECT_NEAR(rect.yTop, control.rect.yTop * scale, 1.0);
  }
}

// Dragged as small as it goes, the frame stops where the farthest controls touch the client's
// right and top edges; made larger again, it grows.
TEST_F(WindowFit, TheFrameStopsShrinkingWhereTheControlsWouldBeCut) {
  const RECTL opened = Area(hwndClient);
  pm::test::ResizeWindow(hwndFrame, 1, 1);
  pm::test::ProcessEvents();
  const RECTL smallest = Area(hwndClient);
  EXPECT_LT(Width(smallest), Width(opened));
  EXPECT_LT(Height(smallest), Height(opened));
  LONG right = 0;
  LONG top = 0;
  for (const PlacedControl& control : kControlLayout) {
    SCOPED_TRACE(control.text);
    const RECTL rect = pm::test::WindowRect(Control(control.id));
    EXPECT_TRUE(Inside(rect, smallest));
    right = std::max(right, rect.xRight);
    top = std::max(top, rect.yTop);
  }
  EXPECT_EQ(Width(smallest), right);
  EXPECT_EQ(Height(smallest), top);

  pm::test::ResizeWindow(hwndFrame, Width(opened) + 50, Height(opened) + 50);
  pm::test::ProcessEvents();
  EXPECT_GT(Width(Area(hwndClient)), Width(opened));
}

TEST_F(WindowFit, OnAScreenWithRoomTheWindowHasItsLayoutSize) {
  if (!ScreenHasRoom()) {
    GTEST_SKIP() << "this screen has no room for the layout size";
  }
  const RECTL client = Area(hwndClient);
  EXPECT_EQ(Width(client), kLayoutWidth);
  EXPECT_EQ(Height(client), kLayoutHeight);
  for (const PlacedControl& control : kControlLayout) {
    SCOPED_TRACE(control.text);
    const RECTL rect = pm::test::WindowRect(Control(control.id));
    EXPECT_EQ(Show(rect), Show(control.rect));
  }
  pm::test::ResizeWindow(hwndFrame, 1, 1);
  pm::test::ProcessEvents();
  EXPECT_EQ(Width(Area(hwndClient)), kControlsRight);
  EXPECT_EQ(Height(Area(hwndClient)), kControlsTop);
}

// Made smaller only as far as needed: the frame takes the whole free width or the whole free
// height of the screen.
TEST_F(WindowFit, OnAScreenTooSmallTheLayoutShrinksJustEnoughToFit) {
  if (ScreenHasRoom()) {
    GTEST_SKIP() << "this screen has room for the layout size";
  }
  const RECTL client = Area(hwndClient);
  EXPECT_LT(Width(client), kLayoutWidth);
  const RECTL frame = pm::test::FrameRect(hwndFrame);
  const RECTL area = pm::test::AvailableDesktopRect();
  EXPECT_TRUE(Inside(frame, area));
  EXPECT_TRUE(std::abs(Width(frame) - Width(area)) <= 1 ||
              std::abs(Height(frame) - Height(area)) <= 1)
      << "frame " << Show(frame) << ", free area " << Show(area);
}

// What a modal window showed: its frame and its controls, with its own area.
struct DialogSeen {
  RECTL frame{};
  RECTL area{};
  std::vector<std::pair<ULONG, RECTL>> controls;
};

void Look(HWND dialog, std::initializer_list<ULONG> ids, DialogSeen* seen) {
  seen->frame = pm::test::FrameRect(dialog);
  seen->area = Area(dialog);
  for (const ULONG id : ids) {
    if (const HWND control = WinWindowFromID(dialog, id); control != NULLHANDLE) {
      seen->controls.emplace_back(id, pm::test::WindowRect(control));
    }
  }
}

void ExpectWholeOnTheScreen(const DialogSeen& seen, std::size_t controls) {
  ASSERT_GT(Width(seen.area), 0);
  EXPECT_TRUE(Inside(seen.frame, pm::test::AvailableDesktopRect()));
  EXPECT_EQ(seen.controls.size(), controls);
  for (const auto& [id, rect] : seen.controls) {
    SCOPED_TRACE(id);
    EXPECT_GT(Width(rect), 0);
    EXPECT_TRUE(Inside(rect, seen.area));
  }
}

TEST_F(WindowFit, ProductInformationIsWholeOnTheScreen) {
  DialogSeen seen;
  pm::test::OnNextModal([&seen](HWND dialog) {
    Look(dialog, {kIdStaticText, DID_OK}, &seen);
    pm::test::PressButton(dialog, DID_OK);
  });
  pm::test::ActivateMenuItem(hwndFrame, kCmdProductInformation);
  pm::test::ProcessEvents();
  ExpectWholeOnTheScreen(seen, 2);
}

TEST_F(WindowFit, TheFileDialogIsWholeOnTheScreen) {
  DialogSeen seen;
  pm::test::OnNextModal([&seen](HWND dialog) {
    Look(dialog,
         {DID_FILENAME_TXT, DID_FILENAME_ED, DID_MESSAGE_TXT, DID_DIRECTORY_TXT, DID_FILES_TXT,
          DID_DIRECTORY_LB, DID_FILES_LB, DID_OK_PB, DID_CANCEL_PB, DID_HELP_PB},
         &seen);
    pm::test::PressButton(dialog, DID_CANCEL);
  });
  Press(kIdLoadAccounts);
  ExpectWholeOnTheScreen(seen, 10);
}

// Every label and button of the main window shows its whole text, down to a screen of 1024 x 768
// at 144 dpi (683 x 512 of Qt's pixels).
TEST_F(WindowFit, NoTextOfTheWindowIsCut) {
  if (Width(pm::test::AvailableDesktopRect()) < 600) {
    GTEST_SKIP() << "a screen smaller than 1024 x 768 at 144 dpi";
  }
  for (const PlacedControl& control : kControlLayout) {
    SCOPED_TRACE(control.text);
    EXPECT_TRUE(pm::test::ShowsWhole(Control(control.id)));
  }
}

// The review of the samples' accounts: whole on the screen, and down to 1024 x 768 at 144 dpi
// every text in it whole and the lines of both lists whole without scrolling sideways.
TEST_F(WindowFit, TheReviewIsWholeOnTheScreenWithNothingCut) {
  LoadAccounts();
  pm::test::ActivateMenuItem(hwndFrame, kCmdLoadFolderRegisters);
  pm::test::ProcessEvents();
  Choose({Program::kGnuCash, false});
  DialogSeen seen;
  std::vector<std::pair<ULONG, bool>> whole;
  pm::test::OnNextModal([&](HWND dialog) {
    const auto ids = {kIdReviewText,    kIdReviewAccounts, kIdReviewReason,
                      kIdReviewEntries, kIdReviewSave,     DID_OK};
    Look(dialog, ids, &seen);
    for (const ULONG id : ids) {
      whole.emplace_back(id, pm::test::ShowsWhole(WinWindowFromID(dialog, id)));
    }
    pm::test::PressButton(dialog, DID_OK);
  });
  pm::test::ActivateMenuItem(hwndFrame, kCmdReviewAccounts);
  pm::test::ProcessEvents();
  ExpectWholeOnTheScreen(seen, 6);
  const bool small = Width(pm::test::AvailableDesktopRect()) < 600;  // 640 x 480 at 144 dpi
  for (const auto& [id, is_whole] : whole) {
    SCOPED_TRACE(id);
    if (!small) {
      EXPECT_TRUE(is_whole);
    }
  }
}

TEST_F(WindowFit, GettingStartedIsWholeOnTheScreen) {
  DialogSeen seen;
  bool text_whole = false;
  pm::test::OnNextModal([&](HWND dialog) {
    Look(dialog, {kIdGettingStartedText, kIdGettingStartedLines, DID_OK}, &seen);
    text_whole = pm::test::ShowsWhole(WinWindowFromID(dialog, kIdGettingStartedText));
    pm::test::PressButton(dialog, DID_OK);
  });
  pm::test::ActivateMenuItem(hwndFrame, kCmdGettingStarted);
  pm::test::ProcessEvents();
  ExpectWholeOnTheScreen(seen, 3);
  if (Width(pm::test::AvailableDesktopRect()) >= 600) {  // down to 1024 x 768 at 144 dpi
    EXPECT_TRUE(text_whole);
  }
}

// The file dialog says which file it wants on its own line, not only in its title bar.
TEST_F(WindowFit, TheFileDialogSaysWhichFileItWants) {
  std::string prompt;
  bool whole = false;
  pm::test::OnNextModal([&](HWND dialog) {
    const HWND line = WinWindowFromID(dialog, DID_FILENAME_TXT);
    prompt = pm::test::ShownText(line);
    whole = pm::test::ShowsWhole(line);
    pm::test::PressButton(dialog, DID_CANCEL);
  });
  Press(kIdLoadAccounts);
  EXPECT_EQ(prompt, "File name of the MYM account list export:");
  EXPECT_TRUE(whole);
}

}  // namespace
}  // namespace pellucor::testing
