// A small fixture for the layer's tests: an anchor block and queue per test, everything taken
// down again afterwards, and a recording window class.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pm/pm.h"
#include "pm/pm_test.h"
#include "pm/tests/test_resources.h"

namespace pm_testing {

// One message a window procedure received.
struct Seen {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  bool operator==(const Seen&) const = default;
};

// Messages received by RecordingProc, in order.
std::vector<Seen>& Received();
// Records every message (but the noisy paint, size and mouse-move ones) and passes it on.
MRESULT RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The commands (SHORT1 of mp1) and sources (SHORT1 of mp2) of the WM_COMMANDs received.
std::vector<std::pair<USHORT, USHORT>> Commands();

class LayerTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A visible standard frame with a "Recording" client, menu, accelerators and icon 256.
  HWND CreateFrame(ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                                 FCF_MINMAX | FCF_SHELLPOSITION | FCF_ICON | FCF_ACCELTABLE);

  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  HWND frame_ = NULLHANDLE;
  HWND client_ = NULLHANDLE;
};

}  // namespace pm_testing
