// pm: the windowing layer the desktop program is written against.
//
// It offers the program the calls of a classic message-based windowing system: an anchor block and
// a message queue, window classes with window procedures that switch on message numbers, posted
// and sent messages, standard frame windows with menus, accelerators and icons taken from the
// program's resources, list boxes, push buttons, message boxes, dialog boxes from templates, a
// standard file dialog, painting and beeps. Coordinates are pixels from the parent's lower-left
// corner, y upward. Text handed in is 8-bit (valid UTF-8 shows as UTF-8, anything else as code
// page 850) and comes back exactly as it was given.
//
// The layer is implemented on Qt 6 Widgets; this header is all the program sees of it.
#pragma once

#include <cstddef>
#include <cstdint>

// --- Basic types ---------------------------------------------------------------------------------

using BYTE = std::uint8_t;
using UCHAR = std::uint8_t;
using CHAR = char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::uint32_t;
using PSZ = char*;
using PCH = char*;
using PCSZ = const char*;
using PULONG = ULONG*;
using PVOID = void*;
using APIRET = ULONG;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are opaque numbers; 0 is no handle.
using LHANDLE = std::uintptr_t;
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HWND = LHANDLE;
using HPS = LHANDLE;
using HRGN = LHANDLE;
using HMODULE = LHANDLE;
using HSWITCH = LHANDLE;
using HPROGRAM = LHANDLE;
using PID = ULONG;
using TID = ULONG;

inline constexpr LHANDLE NULLHANDLE = 0;
inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

// Message parameters and results carry a 32-bit value, two 16-bit halves or a pointer.
using MPARAM = std::uintptr_t;
using MRESULT = std::uintptr_t;
using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

inline constexpr MPARAM MPVOID = 0;

// Builders and extractors. The builders take any integer (a signed -1 becomes 0xFFFF in a 16-bit
// half, as the halves are raw bits).
template <typename T>
constexpr MPARAM MPFROMLONG(T l) {
  return static_cast<MPARAM>(static_cast<ULONG>(l));
}
template <typename T>
constexpr MPARAM MPFROMSHORT(T s) {
  return static_cast<MPARAM>(static_cast<USHORT>(s));
}
template <typename T1, typename T2>
constexpr MPARAM MPFROM2SHORT(T1 s1, T2 s2) {
  return static_cast<MPARAM>(static_cast<USHORT>(s1)) |
         (static_cast<MPARAM>(static_cast<USHORT>(s2)) << 16);
}
inline MPARAM MPFROMP(const void* p) {
  return reinterpret_cast<MPARAM>(p);
}
constexpr USHORT SHORT1FROMMP(MPARAM mp) {
  return static_cast<USHORT>(mp & 0xFFFF);
}
constexpr USHORT SHORT2FROMMP(MPARAM mp) {
  return static_cast<USHORT>((mp >> 16) & 0xFFFF);
}
constexpr ULONG LONGFROMMP(MPARAM mp) {
  return static_cast<ULONG>(mp);
}
inline void* PVOIDFROMMP(MPARAM mp) {
  return reinterpret_cast<void*>(mp);  // NOLINT(performance-no-int-to-ptr): it carries a pointer
}

template <typename T>
constexpr MRESULT MRFROMLONG(T l) {
  return static_cast<MRESULT>(static_cast<ULONG>(l));
}
template <typename T>
constexpr MRESULT MRFROMSHORT(T s) {
  return static_cast<MRESULT>(static_cast<USHORT>(s));
}
constexpr USHORT SHORT1FROMMR(MRESULT mr) {
  return static_cast<USHORT>(mr & 0xFFFF);
}
constexpr ULONG LONGFROMMR(MRESULT mr) {
  return static_cast<ULONG>(mr);
}

struct POINTL {
  LONG x;
  LONG y;
};

struct RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
};

struct QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
};

// --- Messages ------------------------------------------------------------------------------------

inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_CREATE = 0x0001;
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_ENABLE = 0x0004;
inline constexpr ULONG WM_SHOW = 0x0005;
inline constexpr ULONG WM_SIZE = 0x0007;
inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_CONTROL = 0x0030;
inline constexpr ULONG WM_INITDLG = 0x003B;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_TIMER = 0x0024;
inline constexpr ULONG WM_MOUSEMOVE = 0x0070;
inline constexpr ULONG WM_BUTTON1DOWN = 0x0071;
inline constexpr ULONG WM_BUTTON1UP = 0x0072;
inline constexpr ULONG WM_BUTTON1CLICK = 0x0073;
inline constexpr ULONG WM_BUTTON2DOWN = 0x0074;
inline constexpr ULONG WM_BUTTON2UP = 0x0075;
inline constexpr ULONG WM_BUTTON2CLICK = 0x0076;
inline constexpr ULONG WM_BUTTON1DBLCLK = 0x0077;
inline constexpr ULONG WM_BUTTON2DBLCLK = 0x0078;
inline constexpr ULONG WM_CHAR = 0x007A;
inline constexpr ULONG WM_USER = 0x1000;

// Mouse messages: mp1 MPFROM2SHORT(x, y), the pointer in window coordinates (y upward).
// WM_CHAR: mp1 SHORT1 = KC_* flags, mp2 SHORT1 = the character, SHORT2 = the VK_* virtual key.
inline constexpr USHORT KC_CHAR = 0x0001;
inline constexpr USHORT KC_VIRTUALKEY = 0x0002;
inline constexpr USHORT KC_KEYUP = 0x0040;

// WM_COMMAND: mp1 SHORT1 = command id; mp2 SHORT1 = source, SHORT2 = TRUE when from the mouse.
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_MENU = 2;
inline constexpr USHORT CMDSRC_ACCELERATOR = 3;
inline constexpr USHORT CMDSRC_OTHER = 0;

// --- Window classes and styles -------------------------------------------------------------------

inline constexpr PCSZ WC_FRAME = "#1";
inline constexpr PCSZ WC_BUTTON = "#3";
inline constexpr PCSZ WC_MENU = "#4";
inline constexpr PCSZ WC_STATIC = "#5";
inline constexpr PCSZ WC_ENTRYFIELD = "#6";
inline constexpr PCSZ WC_LISTBOX = "#7";

inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;

// WinWindowFromID(frame, FID_CLIENT) is the frame's client window.
inline constexpr ULONG FID_CLIENT = 0x8008;

inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_GROUP = 0x00010000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;

inline constexpr ULONG LS_MULTIPLESEL = 0x00000001;
inline constexpr ULONG LS_NOADJUSTPOS = 0x00000004;
inline constexpr ULONG LS_HORZSCROLL = 0x00000008;

inline constexpr ULONG BS_PUSHBUTTON = 0x00000000;
inline constexpr ULONG BS_DEFAULT = 0x00000400;

inline constexpr ULONG SS_TEXT = 0x00000001;
inline constexpr ULONG DT_LEFT = 0x00000000;
inline constexpr ULONG DT_CENTER = 0x00000100;
inline constexpr ULONG DT_RIGHT = 0x00000200;
inline constexpr ULONG DT_WORDBREAK = 0x00004000;  // a static text broken into lines at blanks

inline constexpr ULONG FS_SCREENALIGN = 0x00000200;
inline constexpr ULONG FS_NOBYTEALIGN = 0x00000004;
inline constexpr ULONG FS_BORDER = 0x00000100;
inline constexpr ULONG FS_DLGBORDER = 0x00000080;

// Frame creation flags.
inline constexpr ULONG FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG FCF_SYSMENU = 0x00000002;
inline constexpr ULONG FCF_MENU = 0x00000004;
inline constexpr ULONG FCF_SIZEBORDER = 0x00000008;
inline constexpr ULONG FCF_MINBUTTON = 0x00000010;
inline constexpr ULONG FCF_MAXBUTTON = 0x00000020;
inline constexpr ULONG FCF_MINMAX = FCF_MINBUTTON | FCF_MAXBUTTON;
inline constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
inline constexpr ULONG FCF_TASKLIST = 0x00000800;
inline constexpr ULONG FCF_ICON = 0x00004000;
inline constexpr ULONG FCF_ACCELTABLE = 0x00008000;
inline constexpr ULONG FCF_STANDARD = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                                      FCF_MINMAX | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON |
                                      FCF_ACCELTABLE;

// --- Anchor block, queue, message loop -----------------------------------------------------------

HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);

// Waits, keeping the windows alive, until a message is posted; FALSE when it is WM_QUIT.
BOOL WinGetMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
MRESULT WinDispatchMsg(HAB hab, const QMSG* pqmsg);
// Queues a message; it arrives later, in order, through WinGetMsg.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Calls the window's procedure at once and returns its result.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// --- Windows -------------------------------------------------------------------------------------

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData);
// Creates a frame with the flags in *pflCreateFlags, the resources with idResources from hmod
// (NULLHANDLE: the program's own), and a client of class pszClientClass; the client receives
// WM_CREATE before this returns. The frame makes no window-list entry (see WinAddSwitchEntry).
// The client is sized 920 x 560 and the frame centred on the free area of the screen. Where the
// frame, with its menu bar and decorations, would not fit that area, its client and every window
// in it are laid out smaller by one factor: the program goes on working in the same pixels
// (positions, WinQueryWindowRect, mouse positions, painting), which stand for fewer of the
// screen's. The frame cannot be made smaller than the size at which every window of its client is
// whole. Closing the frame (title bar button, system menu, window manager) sends WM_CLOSE to the
// frame, which hands it to the client: the frame never closes by itself (WinDefWindowProc answers
// WM_CLOSE by posting WM_QUIT). Menu items and accelerator keys send WM_COMMAND (mp2 CMDSRC_MENU
// or CMDSRC_ACCELERATOR) the same way.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                        HWND* phwndClient);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams);
BOOL WinDestroyWindow(HWND hwnd);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Replaces the window's procedure; returns the previous one, which the new one should call.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
// Gives the keyboard focus to hwnd, activating its top-level window when another one is active
// (FALSE when hwnd cannot take it). WinQueryFocus: the window that has it, NULLHANDLE for none.
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND WinQueryFocus(HWND hwndDesktop);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);

// WinSetWindowPos: SWP_MOVE takes x and y, SWP_SIZE takes cx and cy (pixels, y upward in the
// parent); the window's widget follows at once. hwndInsertBehind is not used.
inline constexpr ULONG SWP_SIZE = 0x0001;
inline constexpr ULONG SWP_MOVE = 0x0002;
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);

// Files dropped on a window from a file manager. A window that takes them
// (WinAcceptDroppedFiles) receives WM_DROPFILES once the drop is over, sent: mp1 the number of
// paths, mp2 an array of that many NUL-terminated paths, valid while the message is handled.
inline constexpr ULONG WM_DROPFILES = 0x0F10;
BOOL WinAcceptDroppedFiles(HWND hwnd, BOOL fAccept);
// Copies the window text (as it was given) into pchBuffer, cut to cchBufferMax - 1; its length.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);

// --- Controls ------------------------------------------------------------------------------------

// List box messages. LM_INSERTITEM: mp1 index (LIT_END appends), mp2 the text (copied); returns
// the index. LM_QUERYSELECTION: mp1 LIT_FIRST; returns the selected index, LIT_NONE when none.
// LM_SELECTITEM: mp1 index, mp2 TRUE/FALSE. LM_QUERYITEMTEXT: mp1 MPFROM2SHORT(index, buffer
// size), mp2 the buffer; returns the length.
// The owner hears of selection changes (WM_CONTROL LN_SELECT) made by the user or by
// LM_SELECTITEM, at once (sent). LM_DELETEALL and LM_DELETEITEM empty the selection quietly: no
// LN_SELECT, so an owner that empties a list inside its own LN_SELECT handling is not re-entered.
// A double click or Enter on a line sends LN_ENTER. Mouse buttons reach the list box's procedure
// as WM_BUTTON1DOWN/UP/CLICK/DBLCLK and WM_BUTTON2DOWN/UP/CLICK/DBLCLK (position in mp1, list box
// coordinates, y upward); its default procedure then does the list's own handling.
inline constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
inline constexpr ULONG LM_INSERTITEM = 0x0161;
inline constexpr ULONG LM_SETTOPINDEX = 0x0162;
inline constexpr ULONG LM_DELETEITEM = 0x0163;
inline constexpr ULONG LM_SELECTITEM = 0x0164;
inline constexpr ULONG LM_QUERYSELECTION = 0x0165;
inline constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167;
inline constexpr ULONG LM_QUERYITEMTEXT = 0x0168;
inline constexpr ULONG LM_DELETEALL = 0x016E;
// LM_INSERTMULTITEMS: mp1 the LBOXINFO (where, how many), mp2 an array of that many texts (each
// copied); inserts them in order, as one change; returns how many were inserted.
inline constexpr ULONG LM_INSERTMULTITEMS = 0x0181;
// This layer's own: LM_SETHEADING, mp1 a text (copied; null or empty: none) shown as a heading line
// above the lines, in the list's font, moving sideways with them, so that the columns of lines
// padded with blanks have their names above them.
inline constexpr ULONG LM_SETHEADING = 0x01A0;

struct LBOXINFO {
  LONG lItemIndex;  // where the first goes; LIT_END appends
  ULONG ulItemCount;
  ULONG reserved;
  ULONG reserved2;
};

inline constexpr SHORT LIT_END = -1;
inline constexpr SHORT LIT_NONE = -1;
inline constexpr SHORT LIT_FIRST = -1;
inline constexpr SHORT LIT_ERROR = -3;

// WM_CONTROL from a list box: mp1 MPFROM2SHORT(id, notification), mp2 the list box.
inline constexpr USHORT LN_SELECT = 1;
inline constexpr USHORT LN_ENTER = 5;

// A push button that is clicked (mouse, space bar, BM_CLICK, Enter on a dialog's default button)
// sends WM_COMMAND to its owner at once: mp1 its id, mp2 MPFROM2SHORT(CMDSRC_PUSHBUTTON, mouse).
inline constexpr USHORT BN_CLICKED = 1;
inline constexpr ULONG BM_CLICK = 0x0120;

// --- Painting ------------------------------------------------------------------------------------

BOOL WinQueryWindowRect(HWND hwnd, RECTL* prclDest);
HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* prclPaint);
BOOL WinEndPaint(HPS hps);
BOOL WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren);
BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
// Paints now whatever of the window's top-level window, with every window in it, needs painting:
// also what a dialog or box that has just closed uncovered. A command calls it before a long
// piece of work, so that the closed window's image does not stay on the screen meanwhile.
BOOL WinUpdateWindow(HWND hwnd);
// In RGB mode (after GpiCreateLogColorTable with LCOLF_RGB) lColor is 0xRRGGBB.
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);

inline constexpr ULONG LCOL_RESET = 0x0001;
inline constexpr LONG LCOLF_CONSECRGB = 1;
inline constexpr LONG LCOLF_RGB = 2;
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                            const LONG* alTable);

// --- Resources -----------------------------------------------------------------------------------
//
// A program binds its resources into itself as data: it defines the object pmResources below, and
// the layer finds menus, accelerator tables, strings, dialog templates and icons there by id
// (module NULLHANDLE). Texts are code page 850; "~" marks a mnemonic and "\t" starts the key
// column of a menu item.

inline constexpr ULONG MIS_TEXT = 0x0001;
inline constexpr ULONG MIS_SEPARATOR = 0x0004;
inline constexpr ULONG MIS_SUBMENU = 0x0010;
inline constexpr ULONG MIA_CHECKED = 0x2000;
inline constexpr ULONG MIA_DISABLED = 0x4000;
inline constexpr USHORT MIT_END = 0xFFFF;

inline constexpr ULONG AF_CHAR = 0x0001;
inline constexpr ULONG AF_VIRTUALKEY = 0x0002;
inline constexpr ULONG AF_SHIFT = 0x0008;
inline constexpr ULONG AF_CONTROL = 0x0010;
inline constexpr ULONG AF_ALT = 0x0020;

inline constexpr ULONG VK_ENTER = 0x1E;
inline constexpr ULONG VK_NEWLINE = 0x08;
inline constexpr ULONG VK_ESC = 0x0F;
inline constexpr ULONG VK_F1 = 0x20;
inline constexpr ULONG VK_F2 = 0x21;
inline constexpr ULONG VK_F3 = 0x22;
inline constexpr ULONG VK_F4 = 0x23;
inline constexpr ULONG VK_F5 = 0x24;
inline constexpr ULONG VK_F6 = 0x25;
inline constexpr ULONG VK_F7 = 0x26;
inline constexpr ULONG VK_F8 = 0x27;
inline constexpr ULONG VK_F9 = 0x28;
inline constexpr ULONG VK_F10 = 0x29;
inline constexpr ULONG VK_F11 = 0x2A;
inline constexpr ULONG VK_F12 = 0x2B;
inline constexpr ULONG VK_BACKSPACE = 0x05;
inline constexpr ULONG VK_TAB = 0x06;
inline constexpr ULONG VK_SPACE = 0x10;
inline constexpr ULONG VK_PAGEUP = 0x11;
inline constexpr ULONG VK_PAGEDOWN = 0x12;
inline constexpr ULONG VK_END = 0x13;
inline constexpr ULONG VK_HOME = 0x14;
inline constexpr ULONG VK_LEFT = 0x15;
inline constexpr ULONG VK_UP = 0x16;
inline constexpr ULONG VK_RIGHT = 0x17;
inline constexpr ULONG VK_DOWN = 0x18;
inline constexpr ULONG VK_DELETE = 0x1B;

struct PMMENUITEM {
  ULONG id;
  ULONG style;                // MIS_*
  ULONG attribute;            // MIA_*
  PCSZ text;                  // null for a separator
  const PMMENUITEM* submenu;  // items of the submenu (MIS_SUBMENU), else null
  std::size_t submenuCount;
};

struct PMMENU {
  ULONG id;
  const PMMENUITEM* items;
  std::size_t itemCount;
};

struct PMACCEL {
  ULONG flags;  // AF_*
  ULONG key;    // VK_* with AF_VIRTUALKEY, else a character
  ULONG cmd;    // the WM_COMMAND id it sends
};

struct PMACCELTABLE {
  ULONG id;
  const PMACCEL* accels;
  std::size_t accelCount;
};

struct PMSTRING {
  ULONG id;
  PCSZ text;
};

// One window of a dialog template. Positions and sizes in dialog units, y upward from the
// lower-left corner of the parent.
struct PMDLGITEM {
  PCSZ windowClass;  // WC_*
  PCSZ text;
  ULONG style;
  ULONG frameFlags;  // FCF_* for the dialog frame, else 0
  LONG x;
  LONG y;
  LONG cx;
  LONG cy;
  ULONG id;
};

struct PMDLGTEMPLATE {
  ULONG id;
  PMDLGITEM frame;  // the dialog's own frame window (WC_FRAME)
  const PMDLGITEM* items;
  std::size_t itemCount;
};

// One picture of an icon: a square PNG image of size x size pixels.
struct PMICONIMAGE {
  LONG size;
  const unsigned char* png;
  std::size_t pngSize;
};

struct PMICON {
  ULONG id;
  const PMICONIMAGE* images;
  std::size_t imageCount;
};

struct PMRESOURCES {
  const PMMENU* menus;
  std::size_t menuCount;
  const PMACCELTABLE* accelTables;
  std::size_t accelTableCount;
  const PMSTRING* strings;
  std::size_t stringCount;
  const PMDLGTEMPLATE* dialogs;
  std::size_t dialogCount;
  const PMICON* icons;
  std::size_t iconCount;
};

// Defined by the program: its own resources.
extern const PMRESOURCES pmResources;

// Copies string idString into pszBuffer, cut to lBufferMax - 1 characters; returns the length
// copied (0 and an empty buffer when there is no such string).
LONG WinLoadString(HAB hab, HMODULE hmod, ULONG idString, LONG lBufferMax, PSZ pszBuffer);
HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);  // NULLHANDLE when there is none

inline constexpr ULONG PU_POSITIONONITEM = 0x0001;
inline constexpr ULONG PU_HCONSTRAIN = 0x0002;
inline constexpr ULONG PU_VCONSTRAIN = 0x0004;
inline constexpr ULONG PU_NONE = 0x0000;
inline constexpr ULONG PU_MOUSEBUTTON1DOWN = 0x0008;
inline constexpr ULONG PU_MOUSEBUTTON2DOWN = 0x0010;
inline constexpr ULONG PU_MOUSEBUTTON1 = 0x0040;
inline constexpr ULONG PU_MOUSEBUTTON2 = 0x0080;
inline constexpr ULONG PU_KEYBOARD = 0x0200;
// Pops the menu up at (x, y) in hwndParent's coordinates; its commands go to hwndOwner.
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                  ULONG fs);
// The check mark of menu item id, in the menu bar of the frame hwndMenu (submenus included) or in
// the menu window hwndMenu. WinCheckMenuItem sets or clears it; FALSE when there is no such item.
// A marked item (also one with MIA_CHECKED) turns its mark over when chosen, before its WM_COMMAND
// arrives: the program sets the mark as it means it on that command.
BOOL WinCheckMenuItem(HWND hwndMenu, ULONG id, BOOL fCheck);
BOOL WinIsMenuItemChecked(HWND hwndMenu, ULONG id);

// --- Dialogs and message boxes -------------------------------------------------------------------

inline constexpr ULONG DID_OK = 1;
inline constexpr ULONG DID_CANCEL = 2;
inline constexpr ULONG DID_ERROR = 0xFFFF;

// Loads template idDlg (dialog units, made smaller where the dialog would not fit the free area of
// its owner's screen), sends WM_INITDLG to pfnDlgProc and runs the dialog modally until
// WinDismissDlg; returns the value given to it (DID_ERROR when there is no such template).
// Modal windows run a nested loop that also dispatches posted messages; WM_QUIT stays queued for
// the program's own loop.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
// Standard dialog behaviour: Enter presses the default push button, Esc sends WM_COMMAND
// DID_CANCEL to the dialog procedure, a push button sends WM_COMMAND with its id.
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

inline constexpr ULONG MB_OK = 0x0000;
inline constexpr ULONG MB_OKCANCEL = 0x0001;
inline constexpr ULONG MB_YESNOCANCEL = 0x0003;
inline constexpr ULONG MB_YESNO = 0x0004;
inline constexpr ULONG MB_DEFBUTTON1 = 0x0000;
inline constexpr ULONG MB_DEFBUTTON2 = 0x0100;
inline constexpr ULONG MB_QUERY = 0x0010;
inline constexpr ULONG MB_NOICON = 0x0000;
inline constexpr ULONG MB_INFORMATION = 0x0030;
inline constexpr ULONG MB_WARNING = 0x0020;
inline constexpr ULONG MB_ERROR = 0x0040;
inline constexpr ULONG MB_APPLMODAL = 0x0000;
inline constexpr ULONG MB_SYSTEMMODAL = 0x1000;
inline constexpr ULONG MB_MOVEABLE = 0x4000;
inline constexpr ULONG MBID_OK = 1;
inline constexpr ULONG MBID_CANCEL = 2;
inline constexpr ULONG MBID_YES = 6;
inline constexpr ULONG MBID_NO = 7;
inline constexpr ULONG MBID_ERROR = 0xFFFF;

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

inline constexpr ULONG WA_WARNING = 0;
inline constexpr ULONG WA_NOTE = 1;
inline constexpr ULONG WA_ERROR = 2;
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);

// --- Standard file dialog ------------------------------------------------------------------------

inline constexpr std::size_t CCHMAXPATH = 260;

inline constexpr ULONG FDS_CENTER = 0x00000001;
inline constexpr ULONG FDS_CUSTOM = 0x00000002;
inline constexpr ULONG FDS_FILTERUNION = 0x00000004;
inline constexpr ULONG FDS_HELPBUTTON = 0x00000008;
inline constexpr ULONG FDS_APPLYBUTTON = 0x00000010;
inline constexpr ULONG FDS_PRELOAD_VOLINFO = 0x00000020;
inline constexpr ULONG FDS_MODELESS = 0x00000040;
inline constexpr ULONG FDS_INCLUDE_EAS = 0x00000080;
inline constexpr ULONG FDS_OPEN_DIALOG = 0x00000100;
inline constexpr ULONG FDS_SAVEAS_DIALOG = 0x00000200;
inline constexpr ULONG FDS_MULTIPLESEL = 0x00000400;
inline constexpr ULONG FDS_ENABLEFILELB = 0x00000800;
// This layer's own: a name typed must be a file that exists (a misspelt name is refused on the
// line under the name field, and the dialog stays open).
inline constexpr ULONG FDS_EXISTING_FILE = 0x00100000;

// Ids of the file dialog's own windows.
inline constexpr ULONG DID_FILE_DIALOG = 256;
inline constexpr ULONG DID_FILENAME_TXT = 257;
inline constexpr ULONG DID_FILENAME_ED = 258;
inline constexpr ULONG DID_DRIVE_TXT = 259;
inline constexpr ULONG DID_DRIVE_CB = 260;
inline constexpr ULONG DID_FILTER_TXT = 261;
inline constexpr ULONG DID_FILTER_CB = 262;
inline constexpr ULONG DID_DIRECTORY_TXT = 263;
inline constexpr ULONG DID_DIRECTORY_LB = 264;
inline constexpr ULONG DID_FILES_TXT = 265;
inline constexpr ULONG DID_FILES_LB = 266;
inline constexpr ULONG DID_HELP_PB = 267;
inline constexpr ULONG DID_MESSAGE_TXT = 268;  // why the last name typed was refused
// With FDS_APPLYBUTTON: a push button beside Help ("Apply", which the program's dialog procedure
// may rename at WM_INITDLG) that sends WM_COMMAND DID_APPLY_PB and leaves the dialog open.
inline constexpr ULONG DID_APPLY_PB = 270;
inline constexpr ULONG DID_OK_PB = DID_OK;
inline constexpr ULONG DID_CANCEL_PB = DID_CANCEL;

struct FILEDLG {
  ULONG cbSize;
  ULONG fl;  // FDS_*
  ULONG ulUser;
  LONG lReturn;  // DID_OK or DID_CANCEL after the dialog
  LONG lSRC;
  PSZ pszTitle;
  PSZ pszOKButton;
  PFNWP pfnDlgProc;             // the program's dialog procedure, or null
  PSZ pszIType;                 // in: the type selected at the start (null: the first)
  PSZ* papszITypeList;          // in: the "Type of file" list, ended by a null; null: no list
  char szFullFile[CCHMAXPATH];  // in: the initial pattern; out: the chosen file's full path
  PSZ* papszFQFilename;         // out, with FDS_MULTIPLESEL: every chosen path (owned by the layer)
  ULONG ulFQFCount;             // out: number of files chosen
  SHORT sEAType;                // out: the index of the type chosen in papszITypeList; -1: none
};

// Runs the standard file dialog modally. The program's pfnDlgProc gets every message of the
// dialog (WM_INITDLG first) and passes them on to WinDefFileDlgProc. With a type list, the
// dialog shows it under the lists ("Type of file:", DID_FILTER_TXT, and the list box
// DID_FILTER_CB), one type selected; sEAType gets the type selected when a file is chosen. Returns
// the dialog window (no longer valid once this returns) or NULLHANDLE when it could not be shown.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, FILEDLG* pfild);
MRESULT WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Releases the papszFQFilename list of the last dialog early (the next dialog releases it too).
BOOL WinFreeFileDlgList(PSZ* papszFQFilename);

// --- Mouse pointer -------------------------------------------------------------------------------

using HPOINTER = LHANDLE;
inline constexpr LONG SPTR_ARROW = 1;
inline constexpr LONG SPTR_TEXT = 2;
inline constexpr LONG SPTR_WAIT = 3;

// The system pointer with this SPTR_* id (NULLHANDLE for an unknown id).
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG lId, BOOL fCopy);
// Sets the pointer over all of the program's windows: SPTR_WAIT's shows that the program is busy,
// SPTR_ARROW's gives every window back its own pointer.
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
HPOINTER WinQueryPointer(HWND hwndDesktop);

// --- Window list, sound --------------------------------------------------------------------------

inline constexpr std::size_t MAXNAMEL = 60;
inline constexpr UCHAR SWL_INVISIBLE = 0x01;
inline constexpr UCHAR SWL_GRAYED = 0x02;
inline constexpr UCHAR SWL_VISIBLE = 0x04;
inline constexpr UCHAR SWL_NOTJUMPABLE = 0x01;
inline constexpr UCHAR SWL_JUMPABLE = 0x02;
inline constexpr ULONG PROG_PM = 3;

struct SWCNTRL {
  HWND hwnd;
  HWND hwndIcon;
  HPROGRAM hprog;
  PID idProcess;
  ULONG idSession;
  UCHAR uchVisibility;
  UCHAR fbJump;
  char szSwtitle[MAXNAMEL + 4];
  ULONG bProgType;
};

// Lists the window in the desktop's window list (its taskbar entry, titled szSwtitle).
HSWITCH WinAddSwitchEntry(const SWCNTRL* pswctl);

// Plays a tone of ulFrequency hertz for ulDuration milliseconds (the system bell where no sound
// output exists); returns when it has played.
APIRET DosBeep(ULONG ulFrequency, ULONG ulDuration);
