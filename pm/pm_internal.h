// The windowing layer's own state and helpers, shared by its source files (not for programs).
//
// Every window is a record in one table, keyed by its handle; the record holds the procedure chain
// head, the window text as the program gave it, the position in the parent (pixels, y upward) and
// the Qt widget that shows it. Widgets never own layer state: they look their record up by handle
// and do nothing once it is gone.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pm/pm.h"
#include "pm/pm_hooks.h"

class QAction;
class QPainter;

namespace pm {

enum class WindowKind {
  kFrame,       // standard frame window (WinCreateStdWindow)
  kClient,      // window of a registered class
  kListBox,     // WC_LISTBOX
  kButton,      // WC_BUTTON
  kStatic,      // WC_STATIC
  kEntryField,  // WC_ENTRYFIELD
  kDialog,      // WinDlgBox dialog
  kFileDialog,  // WinFileDlg dialog
  kMessageBox,  // WinMessageBox
  kMenu,        // menu loaded by WinLoadMenu
};

struct FileDialogState;

struct Window {
  HWND hwnd = NULLHANDLE;
  WindowKind kind = WindowKind::kClient;
  HWND parent = NULLHANDLE;  // HWND_DESKTOP for top-level windows
  HWND owner = NULLHANDLE;   // gets notifications and commands (a menu's commands too)
  ULONG id = 0;
  ULONG style = 0;
  PFNWP proc = nullptr;  // head of the procedure chain
  std::string text;      // window text exactly as given
  LONG x = 0;            // position in the parent, pixels, y upward
  LONG y = 0;
  LONG cx = 0;
  LONG cy = 0;
  // Top-level windows: Qt pixels per layer pixel inside the window (below 1 when its layout was
  // made smaller to fit its screen). Its client and controls share it; see ScaleOf.
  double scale = 1.0;
  QPointer<QWidget> widget;

  std::vector<std::string> items;   // list box lines as given
  std::vector<ULONG> default_seen;  // messages that reached the default procedure (bounded)

  // Frame.
  HWND client = NULLHANDLE;
  const PMACCELTABLE* accels = nullptr;

  // Dialogs and message boxes.
  bool dismissed = false;
  ULONG result = 0;
  std::shared_ptr<FileDialogState> file_state;
};

struct PaintSession {
  HWND hwnd = NULLHANDLE;
  QPainter* painter = nullptr;
  int height = 0;
  QRect update;
};

struct PresentationSpace {
  HWND hwnd = NULLHANDLE;
  QPainter* painter = nullptr;  // null outside a paint: drawing then does nothing
  int height = 0;               // of the window, Qt pixels
  double scale = 1.0;           // the window's ScaleOf
  bool rgb = false;
};

// An entry of the window list (WinAddSwitchEntry).
struct SwitchEntry {
  HWND hwnd = NULLHANDLE;
  std::string title;
};

// Makes the Qt widget that shows a new window of a class, as a child of container (null for a
// top-level window).
using WidgetFactory = QWidget* (*)(Window& window, QWidget* container);

// A window class: the built-in controls are registered at start-up, the program's own classes
// with WinRegisterClass. WinCreateWindow knows windows only through this table.
struct ClassInfo {
  WindowKind kind = WindowKind::kClient;
  PFNWP proc = nullptr;
  ULONG style = 0;
  WidgetFactory create_widget = nullptr;
};

// The whole layer state. One per process: the layer serves one thread.
struct Layer {
  HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;
  bool owns_app = false;
  LHANDLE next_handle = 0x10000;
  std::map<HWND, std::unique_ptr<Window>> windows;  // ordered by handle, so by creation
  std::map<std::string, ClassInfo> classes;
  std::deque<QMSG> queue;
  std::vector<PaintSession> paints;
  std::map<HPS, PresentationSpace> spaces;
  std::vector<SwitchEntry> switch_entries;  // the window list

  // Names of the files chosen in the last file dialog (papszFQFilename points into these).
  std::vector<std::string> fq_names;
  std::vector<PSZ> fq_pointers;
};

Layer& State();

// Enters a class into the table (replacing one of the same name).
void RegisterWindowClass(const std::string& name, const ClassInfo& info);
// The class of that name; null when there is none.
const ClassInfo* FindWindowClass(std::string_view name);

Window* Find(HWND hwnd);
HWND NewHandle();
Window& AddWindow(WindowKind kind, HWND parent, HWND owner, ULONG id, ULONG style, PFNWP proc);
// Children of hwnd in creation order.
std::vector<Window*> Children(HWND hwnd);
// The Qt widget children of hwnd go into (null for the desktop).
QWidget* ContainerWidget(HWND hwnd);
// The top-level widget of hwnd's window, for parenting dialogs and boxes (null for none).
QWidget* TopLevelWidget(HWND hwnd);
// Places a child's widget from its layer position (y upward from the parent's bottom).
void PlaceWidget(const Window& window);

// Fitting windows to their screen. A window whose layout (its size in layer pixels, or in dialog
// units) would not fit the free area of its screen, together with what does not shrink with the
// layout (decorations, a menu bar), is laid out smaller by one factor in both directions, so that
// every control keeps its place relative to the others.
//
// The largest factor, at most 1, at which a layout of layout pixels plus fixed pixels fits area.
double FitScale(QSize layout, QSize fixed, const QRect& area);
// The free area of the screen that shows widget (the primary screen when it shows none yet);
// empty when there is no screen.
QRect AvailableArea(const QWidget* widget);
// The decorations of a top-level widget, as far as Qt knows them: those of the widget itself
// once it has a native window, else those of another visible top-level window of the program.
QMargins KnownFrameMargins(const QWidget* widget);
// r moved into area as far as it goes (its left and top edges stay inside when it is too large).
QRect KeptInside(QRect r, const QRect& area);
// The scale of hwnd's coordinates: Qt pixels per layer pixel, the scale of its top-level window.
double ScaleOf(HWND hwnd);
// A layer coordinate or length in Qt pixels at that scale.
int ToQtPixels(LONG layer, double scale);
// A Qt coordinate as the layer pixel that holds it, and a Qt length as the layer pixels that
// cover it (both exact at scale 1).
LONG ToLayerPixels(int qt, double scale);
LONG ToLayerLength(int qt, double scale);
// The frame's minimum size becomes the size at which every window in its client is visible.
void KeepClientVisible(HWND frame);
void PlaceChildren(HWND parent);
// Destroys hwnd and its children: WM_DESTROY, records removed, widgets hidden and deleted later.
void DestroyTree(HWND hwnd);
void RecordDefault(HWND hwnd, ULONG msg);

// Takes the first queued message for the filter; false when none.
bool TakeMessage(HWND filter, ULONG first, ULONG last, QMSG* out);
// Dispatches queued messages up to (not including) the first WM_QUIT; true when one was dispatched.
bool DispatchOnePosted();
void WakeUp();

// Runs a modal window's nested loop until it is dismissed or destroyed.
void RunModalLoop(HWND hwnd, ModalKind kind);

// Text for display: valid UTF-8 as UTF-8, anything else as code page 850.
QString ToDisplay(std::string_view bytes);
// Back to bytes for text typed by the user (UTF-8).
std::string FromDisplay(const QString& text);
// "~" mnemonic marks as Qt "&" (a literal "&" doubled).
QString MnemonicText(std::string_view bytes);

// Control procedures and creation.
MRESULT ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The menu item with this id in a frame's menu bar or a loaded menu (null when there is none).
QAction* FindMenuAction(HWND window, ULONG id);
QWidget* CreateControlWidget(Window& window, QWidget* container);
void ApplyText(Window& window);
void SendCommand(HWND to, ULONG id, USHORT source, bool mouse);

// Resources.
const PMMENU* FindMenu(ULONG id);
const PMACCELTABLE* FindAccelTable(ULONG id);
const PMSTRING* FindString(ULONG id);
const PMDLGTEMPLATE* FindDialog(ULONG id);
const PMICON* FindIcon(ULONG id);

// Dialog units of the dialog font: horizontal = average char width / 4, vertical = height / 8.
struct DialogUnits {
  double x = 1;
  double y = 1;
};
DialogUnits DialogUnitsOf(const QFont& font);
// Makes the units smaller when a dialog cx by cy units large, with its decorations, would not
// fit the free area of the screen of its owner's window; returns the factor applied (1: none).
double FitDialogUnits(DialogUnits* units, LONG cx, LONG cy, HWND owner);
// A dialog window (not yet shown), placed at x, y (pixels, y upward) in its parent.
HWND CreateDialogWindow(WindowKind kind, HWND parent, HWND owner, PFNWP proc, ULONG frame_flags,
                        const char* title, ULONG id, LONG x, LONG y, LONG cx, LONG cy);
// Shows a dialog and gives the focus to its first tab stop.
void ShowDialog(HWND dialog);

// Sound.
bool PlayTone(ULONG frequency, ULONG duration);

// Places a file dialog's windows for its present size (it may be made larger than it opens).
void LayOutFileDialog(HWND dialog);

// Frees the file names of the last file dialog.
void FreeFileNames();

}  // namespace pm
