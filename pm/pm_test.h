// pm::test: drives and observes the windowing layer from tests, with no display and no person.
//
// Modal windows (message boxes, dialogs, file dialogs) block their caller in a nested loop; a test
// answers them ahead of time: OnNextModal queues an action that runs inside the next modal window
// once it is up. A modal window that no action answers, or that its action leaves open, is closed
// at once (a message box with OK, a dialog or file dialog with Cancel, also when the dialog's
// procedure would ignore Cancel), so a test never hangs. Everything shown or sounded is
// recorded for the test to read back. This test behaviour (modal windows answered or closed,
// DosBeep and WinAlarm only recorded, never sounded, failures on request) is installed into the
// layer through its test hooks (pm/pm_hooks.h) by Install, and by every other function here; the
// GUI tests' main() installs it before the first test. Without it the layer behaves as it does in
// the program, whatever Qt platform it runs on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pm/pm.h"

namespace pm::test {

// Puts the test behaviour in place (see above).
void Install();
// Takes it out again: modal windows then wait for their user and tones are sounded, as in the
// program. The next call of any other function here installs it again.
void Uninstall();

// Runs the action inside the next modal window (message box, WinDlgBox dialog or file dialog),
// with that window's handle, after it has been shown and initialised. Actions queue in order.
void OnNextModal(std::function<void(HWND modal)> action);

// In a file dialog: types path into the file name field and presses OK.
void ChooseFile(HWND file_dialog, const std::string& path);
// Presses the push button with this id in a dialog, message box or file dialog (DID_OK, ...).
void PressButton(HWND dialog, ULONG id);

// Real input, delivered through Qt's event system the way a person's would be.
void Click(HWND hwnd);                              // left click in the middle of the window
void RightClick(HWND hwnd, LONG x, LONG y);         // window coordinates, y upward
void Key(HWND hwnd, ULONG virtual_key);             // VK_* pressed and released on that window
void TypeText(HWND hwnd, const std::string& utf8);  // typed into the window, key by key
void SelectItem(HWND list_box, LONG index);         // as if the user clicked line index
void ActivateMenuItem(HWND frame, ULONG id);        // as if the user chose the menu item
// Drags the files (paths) from outside the program into the middle of the window and drops them
// there, through Qt's drag-and-drop events, as a file manager's drop arrives.
void DropFiles(HWND hwnd, const std::vector<std::string>& paths);
void CloseFrame(HWND frame);  // as if the user closed the window

// Runs the action once, from inside the next WinGetMsg that finds no message waiting (that is,
// inside the program's own message loop, when it would otherwise wait), then goes on waiting as
// usual. Actions queue in order. This lets a test run a program's real main sequence in-process
// and drive the session from there, ending it with CloseFrame or a key.
void RunWhenIdle(std::function<void()> action);

// Lets Qt and the layer handle what is pending, and dispatches every posted message to its
// window procedure, until nothing is left (never blocks on WM_QUIT; it stays queued).
void ProcessEvents();
// True when WM_QUIT has been posted and not yet retrieved.
bool QuitPosted();

// What the layer showed and sounded.
struct MessageBoxShown {
  HWND parent;
  HWND owner;
  std::string text;
  std::string caption;
  ULONG id;
  ULONG style;
};
const std::vector<MessageBoxShown>& MessageBoxes();

struct Tone {
  ULONG frequency;
  ULONG duration;
};
const std::vector<Tone>& Tones();  // every DosBeep
int Alarms();                      // WinAlarm(WA_ERROR) calls

struct SwitchEntry {
  HWND hwnd;
  std::string title;
};
const std::vector<SwitchEntry>& SwitchEntries();  // window list entries that exist now

// Forgets what was recorded so far.
void ClearRecords();

// Reading windows.
std::vector<std::string> ListItems(HWND list_box);
std::string WindowText(HWND hwnd);  // the bytes given (or typed), unconverted
// What the window shows, as UTF-8: a title (frame, dialog, message box), a label, a button's text
// (mnemonic "~" dropped), an entry field's text; for a message box its title.
std::string ShownText(HWND hwnd);
std::vector<std::string> ShownItems(HWND list_box);  // the lines a list box shows, as UTF-8
bool IsVisible(HWND hwnd);
// Position in the parent (y upward) and size, in the screen's pixels (which differ from the
// program's inside a frame laid out smaller to fit its screen).
RECTL WindowRect(HWND hwnd);
// Every item of the frame's menu bar and its submenus, depth first, as shown: the mnemonic "~"
// dropped, a key column kept after "\t" ("Exit\tF3"); separators left out. UTF-8.
std::vector<std::string> MenuTexts(HWND frame);
std::string FontFamily(HWND hwnd);
// The messages, oldest first, that reached the window's own default procedure (the list box,
// button, frame or dialog behaviour of the layer, or WinDefWindowProc); the last 256 are kept.
std::vector<ULONG> DefaultProcessed(HWND hwnd);
// The screen, y upward from its lower-left corner (top-level WindowRect values are in it).
RECTL DesktopRect();
// The part of the screen that windows may cover (without panels), in DesktopRect's coordinates.
RECTL AvailableDesktopRect();
// A top-level window with its decorations, as far as Qt knows them, in the same coordinates.
RECTL FrameRect(HWND hwnd);
// Drags a top-level window's border, as a user would, towards a size of cx by cy (without the
// decorations); the window stops at its minimum and maximum size.
void ResizeWindow(HWND hwnd, LONG cx, LONG cy);
bool IsFixedPitch(HWND hwnd);
// Whether the window shows its whole text: a static text or push button its text within its
// width (a static text broken into lines, within its height), a list box its lines (and heading)
// without scrolling sideways.
bool ShowsWhole(HWND hwnd);
// The heading line of a list box (LM_SETHEADING), as UTF-8; empty when it has none.
std::string ListHeading(HWND list_box);

// The window's painted pixels, 0xRRGGBB, row 0 at the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t At(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)];
  }
};
Pixels Grab(HWND hwnd);

// Makes the next call of the named layer function fail as the platform call would
// ("WinRegisterClass", "WinCreateStdWindow", "WinInitialize", "WinCreateMsgQueue",
// "WinCreateWindow", "WinDlgBox", "WinFileDlg"). Other names are refused (std::invalid_argument).
void FailNext(const std::string& function_name);

// Takes the layer back to its state before WinInitialize: destroys every window and queue, drops
// recorded data and pending actions. Call between tests that start the program anew.
void Reset();

}  // namespace pm::test
