// The file selection step: the standard file dialog, with the directory list subclassed so that a
// click of mouse button 2 on it sounds a beep and asks for the directory pop-up menu.
#include <cstddef>
#include <string>
#include <string_view>

#include "shell/ids.h"
#include "shell/shell.h"

PFNWP pfnDirectoryLBWndProc = nullptr;

namespace pellucor {
namespace {

static_assert(kFileDialogFlags == 0x589);

constexpr ULONG kPopupFlags =
    PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD;
static_assert(kPopupFlags == 0x247);

// Sounds the beep and pops up the directory menu under the pointer, when the program has one.
void DirectoryButton2Clicked(HWND list_box, MPARAM mp1) {
  DosBeep(440, 100);
  const HWND menu = WinLoadMenu(list_box, NULLHANDLE, kIdDirectoryMenu);
  if (menu == NULLHANDLE) {
    return;
  }
  const auto x = static_cast<SHORT>(SHORT1FROMMP(mp1));
  const auto y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  WinPopupMenu(list_box, list_box, menu, x, y, kIdDirectoryMenuFirstItem, kPopupFlags);
}

void DirectoryCommand(MPARAM mp1) {
  if (SHORT1FROMMP(mp1) == kCmdDirectoryMenu) {
    DosBeep(1600, 100);
  }
}

void SubclassDirectoryList(HWND dialog) {
  const HWND list_box = WinWindowFromID(dialog, DID_DIRECTORY_LB);
  if (list_box != NULLHANDLE) {
    pfnDirectoryLBWndProc = WinSubclassWindow(list_box, FileSubclassDirectoryWndProc);
  }
}

}  // namespace

bool SelectFile(HWND owner, const char* title, const char* pattern, std::string* path) {
  std::string title_text(title);
  FILEDLG fild{};
  fild.cbSize = sizeof fild;
  fild.fl = kFileDialogFlags;
  fild.pszTitle = title_text.data();
  fild.pfnDlgProc = FileSubclassWndProc;
  std::string_view(pattern).copy(fild.szFullFile, sizeof fild.szFullFile - 1);

  WinFileDlg(HWND_DESKTOP, owner, &fild);
  if (fild.papszFQFilename != nullptr) {
    WinFreeFileDlgList(fild.papszFQFilename);  // only szFullFile is used
  }
  if (fild.ulFQFCount == 0) {
    return false;
  }
  const std::string_view chosen(fild.szFullFile, sizeof fild.szFullFile);
  *path = std::string(chosen.substr(0, chosen.find('\0')));
  return true;
}

}  // namespace pellucor

MRESULT FileSubclassWndProc(HWND hWnd, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_INITDLG:
      pellucor::SubclassDirectoryList(hWnd);
      break;
    default:
      break;
  }
  return WinDefFileDlgProc(hWnd, message, mp1, mp2);
}

MRESULT FileSubclassDirectoryWndProc(HWND hWnd, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_BUTTON2CLICK:
      pellucor::DirectoryButton2Clicked(hWnd, mp1);
      break;
    case WM_COMMAND:
      pellucor::DirectoryCommand(mp1);
      break;
    default:
      break;
  }
  if (pfnDirectoryLBWndProc == nullptr) {
    return WinDefWindowProc(hWnd, message, mp1, mp2);
  }
  return pfnDirectoryLBWndProc(hWnd, message, mp1, mp2);
}
