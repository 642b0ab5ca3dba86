// Start-up and teardown of the program, its title and its start-up error box.
#include <cstring>
#include <string_view>

#include "shell/ids.h"
#include "shell/shell.h"

HAB hab = NULLHANDLE;
HMQ hmq = NULLHANDLE;
HWND hwndFrame = NULLHANDLE;
HWND hwndClient = NULLHANDLE;
char szAppName[61] = "";

MYM* mymL = nullptr;
std::uint16_t usMYMLCount = 0;

namespace {

constexpr PCSZ kClientClass = "My_Window";

// Title bar, system menu, menu, size border, minimise and maximise buttons, placed by the shell,
// icon and accelerator table: the standard set without a window-list entry of the frame's own,
// since InitTitle adds one.
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                              FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_ICON |
                              FCF_ACCELTABLE;
static_assert(kFrameFlags == 0xC43F);

constexpr LONG kTitleBufferSize = 60;
constexpr LONG kMessageBufferSize = 128;
constexpr ULONG kStartupMessageBoxId = 256;

}  // namespace

void InitTitle(HAB anchor, HWND hwnd, PSZ szTitle) {
  WinLoadString(anchor, NULLHANDLE, pellucor::kStringTitle, kTitleBufferSize, szTitle);
  WinSetWindowText(hwnd, szTitle);

  SWCNTRL swctl{};
  swctl.hwnd = hwnd;
  swctl.uchVisibility = SWL_VISIBLE;
  swctl.fbJump = SWL_JUMPABLE;
  std::string_view(szTitle).copy(swctl.szSwtitle, sizeof swctl.szSwtitle - 1);
  swctl.bProgType = PROG_PM;
  WinAddSwitchEntry(&swctl);
}

void DisplayMessage(HAB anchor, ULONG ulStringNum) {
  char message[kMessageBufferSize] = "";
  WinLoadString(anchor, NULLHANDLE, ulStringNum, kMessageBufferSize, message);
  WinAlarm(HWND_DESKTOP, WA_ERROR);
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, message, szAppName, kStartupMessageBoxId,
                MB_OK | MB_ERROR | MB_SYSTEMMODAL);
}

namespace pellucor {

bool StartProgram() {
  hab = WinInitialize(0);
  if (hab == NULLHANDLE) {
    return false;
  }
  hmq = WinCreateMsgQueue(hab, 0);
  if (hmq == NULLHANDLE) {
    return false;
  }
  if (!WinRegisterClass(hab, kClientClass, ClientWindowProc, CS_SIZEREDRAW, 0)) {
    DisplayMessage(hab, kStringClassNotRegistered);
    return false;
  }
  ULONG flCreate = kFrameFlags;
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flCreate, kClientClass, "",
                                 CS_SIZEREDRAW, NULLHANDLE, kIdMainResources, &hwndClient);
  if (hwndFrame == NULLHANDLE) {
    DisplayMessage(hab, kStringWindowsNotCreated);
    return false;
  }
  InitTitle(hab, hwndFrame, szAppName);
  return true;
}

void RunMessageLoop() {
  QMSG qmsg{};
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
    WinDispatchMsg(hab, &qmsg);
  }
}

void ReleaseAccountTable() {
  Loaded().Release();
  mymL = nullptr;
  usMYMLCount = 0;
}

void EndProgram() {
  if (hwndFrame != NULLHANDLE) {
    WinDestroyWindow(hwndFrame);
  }
  if (hmq != NULLHANDLE) {
    WinDestroyMsgQueue(hmq);
  }
  if (hab != NULLHANDLE) {
    WinTerminate(hab);
  }
  hwndFrame = NULLHANDLE;
  hwndClient = NULLHANDLE;
  ForgetLastFileFolder();
  Chosen() = {};  // the Options menu begins at its defaults in the next run
  hmq = NULLHANDLE;
  hab = NULLHANDLE;
  std::memset(szAppName, 0, sizeof szAppName);
}

long RunProgram() {
  long rc = 1;
  if (StartProgram()) {
    RunMessageLoop();
    rc = 0;
    ReleaseAccountTable();
  }
  EndProgram();
  return rc;
}

}  // namespace pellucor
