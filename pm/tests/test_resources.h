// Ids of the small resource set the layer's tests bind in (test_resources.cpp).
#pragma once

#include "pm/pm.h"

namespace pm_testing {

inline constexpr ULONG kMainId = 256;       // menu, accelerator table and icon of the frame
inline constexpr ULONG kCmdExit = 258;      // "E~xit\tF3", F3
inline constexpr ULONG kCmdSave = 259;      // "~Save & Go", Ctrl+Q
inline constexpr ULONG kCmdHelp = 262;      // "~Instructions", F1
inline constexpr ULONG kCmdAbout = 263;     // "~Product Information"
inline constexpr ULONG kCmdDisabled = 264;  // a disabled item
inline constexpr ULONG kPopupMenu = 300;    // a menu for WinPopupMenu
inline constexpr ULONG kPopupFirst = 301;
inline constexpr ULONG kPopupSecond = 302;
inline constexpr ULONG kAboutDialog = 260;  // title bar only, OK (default)
inline constexpr ULONG kPlainDialog = 270;  // title bar and system menu, OK (default) and Cancel
inline constexpr ULONG kStringCp850 = 10;   // "Caf\x82 cr\x88me" in code page 850

}  // namespace pm_testing
