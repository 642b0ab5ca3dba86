// The layer's state: window records, the class table, the message queue and loop, window creation
// (by class) and destruction, window texts and states, and the installed test hooks.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "pm/pm_internal.h"

namespace pm {
namespace {

// Keeps one table of window records behind numeric handles and ties each record to a Qt widget.
// Creation looks up a class, adds a record, lets the class make the widget, then pushes the
// record's text and place to it. Posted messages wait in a queue until WinGetMsg or a modal loop
// takes them, and sent ones go straight to the window's procedure. Procedures may destroy windows,
// so code that sends a message looks its handle up again before it touches the record. The
// records, classes and queue are shared through State(), while the test hooks sit beside it in
// this pointer.
TestHooks* installed_hooks = nullptr;

// Counts from the first call, not from program start, so the first stamp is about 0. The steady
// clock keeps stamps from running backwards when the wall clock is set.
ULONG Milliseconds() {
  static const auto start = std::chrono::steady_clock::now();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<ULONG>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Climbs the parent links, not the owner links: a dialog owned by a window but parented to the
// desktop does not count as its descendant. An unknown handle ends the climb with false.
bool IsSelfOrDescendant(HWND hwnd, HWND ancestor) {
  for (Window* w = Find(hwnd); w != nullptr; w = Find(w->parent)) {
    if (w->hwnd == ancestor) {
      return true;
    }
  }
  return false;
}

// WM_QUIT passes whatever filter is set, so a loop that waits for a narrow range can still be
// ended. A range of 0 to 0 means no range, and a message without a window fails when a window
// filter is given.
bool Matches(const QMSG& message, HWND filter, ULONG first, ULONG last) {
  if (message.msg == WM_QUIT) {
    return true;
  }
  if (filter != NULLHANDLE && !IsSelfOrDescendant(message.hwnd, filter)) {
    return false;
  }
  if (first == 0 && last == 0) {
    return true;
  }
  return message.msg >= first && message.msg <= last;
}

// False both for a dismissed window, whose record still holds the result, and for one that was
// destroyed outright. RunModalLoop must stop in either case.
bool IsOpen(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w != nullptr && !w->dismissed;
}

}  // namespace

// Built on first use, so code that runs during static initialization can already register classes
// in it.
Layer& State() {
  static Layer layer;
  return layer;
}

// The pointer is kept, not owned: the hooks must outlive their installation, and nullptr takes
// them out.
void InstallTestHooks(TestHooks* hooks) {
  installed_hooks = hooks;
}

TestHooks* InstalledTestHooks() {
  return installed_hooks;
}

// Asked at the top of an API call, before anything changes, so a failure made this way leaves no
// half-made window or queue behind. Without hooks the answer is false.
bool InjectedFailure(std::string_view function) {
  return installed_hooks != nullptr && installed_hooks->FailCall(function);
}

// Registering a name again replaces its entry; windows already made keep the procedure and kind
// copied into their records.
void RegisterWindowClass(const std::string& name, const ClassInfo& info) {
  State().classes[name] = info;
}

// Gives a pointer into the class table, or nullptr for an unknown name. A later registration can
// overwrite what it points to, so copy the entry before running code that might register.
const ClassInfo* FindWindowClass(std::string_view name) {
  const auto& classes = State().classes;
  const auto it = classes.find(std::string(name));
  return it == classes.end() ? nullptr : &it->second;
}

// The table owns each record through a pointer, so a record stays at its address while others come
// and go. The result is good until that window is destroyed; after sending a message, call this
// again.
Window* Find(HWND hwnd) {
  if (hwnd == NULLHANDLE) {
    return nullptr;
  }
  auto& windows = State().windows;
  const auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second.get();
}

// Counts up, so the stale handle of a destroyed window is not taken over by the next window made.
// The message queue's handle comes from the same counter.
HWND NewHandle() {
  return State().next_handle++;
}

Window& AddWindow(WindowKind kind, HWND parent, HWND owner, ULONG id, ULONG style, PFNWP proc) {
  auto window = std::make_unique<Window>();
  window->hwnd = NewHandle();
  window->kind = kind;
  window->parent = parent;
  window->owner = owner;
  window->id = id;
  window->style = style;
  window->proc = proc;
  // Taken before the move into the table. The record itself does not move, so the reference stays
  // good afterwards.
  Window& ref = *window;
  State().windows.emplace(ref.hwnd, std::move(window));
  return ref;
}

// Returns direct children in the order of the window table. The list is a copy, so the table may
// change while a caller walks it, but each pointer is valid only until its window is destroyed.
std::vector<Window*> Children(HWND hwnd) {
  std::vector<Window*> children;
  for (auto& [handle, window] : State().windows) {
    if (window->parent == hwnd) {
      children.push_back(window.get());
    }
  }
  return children;
}

QWidget* ContainerWidget(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w == nullptr ? nullptr : w->widget.data();
}

QWidget* TopLevelWidget(HWND hwnd) {
  QWidget* widget = ContainerWidget(hwnd);
  return widget == nullptr ? nullptr : widget->window();
}

// Turns layer coordinates, with y counted upward from the parent's lower edge, into Qt's, with y
// counted downward from the top. On a screen 1080 high, a desktop window with y 100 and height 300
// gets its Qt top at 1080 - 100 - 300 = 680. Desktop windows are placed unscaled; children use the
// scale of their top window.
void PlaceWidget(const Window& window) {
  QWidget* widget = window.widget.data();
  if (widget == nullptr) {
    return;
  }
  if (window.parent == HWND_DESKTOP) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screen_height = screen != nullptr ? screen->geometry().height() : 0;
    widget->setGeometry(window.x, screen_height - window.y - window.cy, window.cx, window.cy);
    return;
  }
  const QWidget* container = ContainerWidget(window.parent);
  const int parent_height = container != nullptr ? container->height() : 0;
  // Edges rather than lengths, so that windows that touch in the layout still touch when scaled.
  const double scale = ScaleOf(window.parent);
  // At scale 0.5, a child with x 3 and width 3 gets edges lround(1.5) = 2 and lround(3) = 3, and a
  // neighbour starting at x 6 also starts at 3. Rounding the width by itself would give 2 and make
  // them overlap.
  const int left = ToQtPixels(window.x, scale);
  const int right = ToQtPixels(window.x + window.cx, scale);
  const int bottom = ToQtPixels(window.y, scale);
  const int top = ToQtPixels(window.y + window.cy, scale);
  widget->setGeometry(left, parent_height - top, right - left, top - bottom);
}

// Gives the factor that makes the layout fit the area, never above 1. The fixed part, such as
// window decorations, does not shrink and is taken off first. Layout 1000 x 800, fixed 10 x 40 and
// area 810 x 640 give 800/1000 = 0.8 and 600/800 = 0.75, so the result is 0.75. An empty layout or
// area gives 1.
double FitScale(QSize layout, QSize fixed, const QRect& area) {
  // Below this nothing in a window can be used anyway; a smaller screen shows part of it.
  constexpr double kSmallest = 0.25;
  if (layout.width() <= 0 || layout.height() <= 0 || area.isEmpty()) {
    return 1.0;
  }
  const double across = static_cast<double>(area.width() - fixed.width()) / layout.width();
  const double down = static_cast<double>(area.height() - fixed.height()) / layout.height();
  return std::clamp(std::min(across, down), kSmallest, 1.0);
}

// Without any screen the result is an empty rectangle, which FitScale and KeptInside both read as
// no limit.
QRect AvailableArea(const QWidget* widget) {
  const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

// Measures the decorations as the gap between a window's frame and its inner geometry. With
// nullptr it asks the program's visible windows, which is how a dialog not yet made gets an
// estimate. The margins are zero when no window knows them.
QMargins KnownFrameMargins(const QWidget* widget) {
  const auto margins_of = [](const QWidget* top) {
    const QRect inner = top->geometry();
    const QRect outer = top->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
  };
  // A widget has no window handle until its native window exists, and before that its frame
  // geometry tells nothing about decorations.
  if (widget != nullptr && widget->windowHandle() != nullptr) {
    if (const QMargins own = margins_of(widget); !own.isNull()) {
      return own;
    }
  }
  // A window that has not been shown may not know its decorations yet; the program's other
  // windows have the same kind.
  for (const QWidget* top : QApplication::topLevelWidgets()) {
    if (top != widget && top->isVisible() && top->isWindow()) {
      if (const QMargins other = margins_of(top); !other.isNull()) {
        return other;
      }
    }
  }
  return {};
}

QRect KeptInside(QRect r, const QRect& area) {
  if (area.isEmpty()) {
    return r;
  }
  // QRect::right() is the last pixel inside, hence the + 1. In an area 1920 wide from 0, a
  // rectangle 300 wide at left 1800 moves to 1919 + 1 - 300 = 1620. The outer max wins when the
  // rectangle is larger than the area, so its upper-left corner stays in view.
  r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
  r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
  return r;
}

// The scale is that of the outermost window below the desktop, so a whole tree shares one factor.
// The climb stops at a window whose parent has no record, and an unknown handle gives 1.
double ScaleOf(HWND hwnd) {
  const Window* w = Find(hwnd);
  while (w != nullptr && w->parent != HWND_DESKTOP) {
    const Window* parent = Find(w->parent);
    if (parent == nullptr) {
      break;
    }
    w = parent;
  }
  return w != nullptr ? w->scale : 1.0;
}

int ToQtPixels(LONG layer, double scale) {
  return static_cast<int>(std::lround(static_cast<double>(layer) * scale));
}

// Rounds down: 74 Qt pixels at scale 0.75 are 98.67, so 98. The small addition keeps a quotient
// that should be whole, but comes out a hair below it, from losing a pixel.
LONG ToLayerPixels(int qt, double scale) {
  return static_cast<LONG>(std::floor(static_cast<double>(qt) / scale + 1e-9));
}

// Rounds up, so that the layer length covers the Qt length: 74 pixels at scale 0.75 become 99,
// where ToLayerPixels gives 98. The small subtraction keeps a whole quotient from gaining a pixel.
LONG ToLayerLength(int qt, double scale) {
  return static_cast<LONG>(std::ceil(static_cast<double>(qt) / scale - 1e-9));
}

void PlaceChildren(HWND parent) {
  for (Window* child : Children(parent)) {
    if (child->kind != WindowKind::kMenu) {
      PlaceWidget(*child);
    }
  }
}

// Notes which messages reached a default procedure. The list holds the latest 256, so the 257th
// pushes out the oldest.
void RecordDefault(HWND hwnd, ULONG msg) {
  constexpr std::size_t kKept = 256;
  if (Window* w = Find(hwnd)) {
    if (w->default_seen.size() >= kKept) {
      w->default_seen.erase(w->default_seen.begin());
    }
    w->default_seen.push_back(msg);
  }
}

// Sent, not posted: the command has been handled when this returns, and the window may be gone by
// then.
void SendCommand(HWND to, ULONG id, USHORT source, bool mouse) {
  WinSendMsg(to, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(source, mouse ? 1 : 0));
}

// Pushes the record's text to the widget. The kind alone decides the casts, so a class registered
// as kButton, kStatic or kEntryField must create a QPushButton, QLabel or QLineEdit. For kinds not
// listed, the text stays in the record.
void ApplyText(Window& window) {
  QWidget* widget = window.widget.data();
  if (widget == nullptr) {
    return;
  }
  switch (window.kind) {
    case WindowKind::kFrame:
    case WindowKind::kDialog:
    case WindowKind::kFileDialog:
    case WindowKind::kMessageBox:
      widget->setWindowTitle(ToDisplay(window.text));
      break;
    case WindowKind::kButton:
      static_cast<QPushButton*>(widget)->setText(MnemonicText(window.text));
      break;
    case WindowKind::kStatic:
      static_cast<QLabel*>(widget)->setText(ToDisplay(window.text));
      break;
    case WindowKind::kEntryField:
      static_cast<QLineEdit*>(widget)->setText(ToDisplay(window.text));
      break;
    default:
      break;
  }
}

// Takes a window down in a fixed order: WM_DESTROY while its record and children still exist, then
// the children, then the menus it owns, then the record, and the widget last.
void DestroyTree(HWND hwnd) {
  if (Find(hwnd) == nullptr) {
    return;
  }
  WinSendMsg(hwnd, WM_DESTROY, MPVOID, MPVOID);
  for (Window* child : Children(hwnd)) {
    DestroyTree(child->hwnd);
  }
  // The handles are collected first because destroying a menu erases from the table being walked
  // here.
  std::vector<HWND> owned_menus;
  for (auto& [handle, window] : State().windows) {
    if (window->kind == WindowKind::kMenu && window->owner == hwnd) {
      owned_menus.push_back(handle);
    }
  }
  for (HWND menu : owned_menus) {
    DestroyTree(menu);
  }
  // The procedures called above run program code that may already have removed this window.
  Window* w = Find(hwnd);
  if (w == nullptr) {
    return;
  }
  // Copied out because erasing the record destroys the record's own pointer to the widget.
  QPointer<QWidget> widget = w->widget;
  auto& entries = State().switch_entries;
  std::erase_if(entries, [hwnd](const SwitchEntry& e) { return e.hwnd == hwnd; });
  State().windows.erase(hwnd);
  if (widget) {
    // Blocked signals keep the hiding from calling back for a window that has no record any more.
    // The deletion waits for the event loop, since this call may come from one of the widget's own
    // handlers.
    widget->blockSignals(true);
    widget->hide();
    widget->deleteLater();
  }
  // A modal loop may be asleep waiting for events and has to notice that its window is gone.
  WakeUp();
}

// --- Queue
// ----------------------------------------------------------------------------------------

void WakeUp() {
  if (QCoreApplication::instance() != nullptr) {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
      dispatcher->wakeUp();
    }
  }
}

// Takes the oldest message that matches and leaves the others in their order. When nothing
// matches, out is not touched.
bool TakeMessage(HWND filter, ULONG first, ULONG last, QMSG* out) {
  auto& queue = State().queue;
  const auto it = std::find_if(queue.begin(), queue.end(),
                               [&](const QMSG& m) { return Matches(m, filter, first, last); });
  if (it == queue.end()) {
    return false;
  }
  *out = *it;
  queue.erase(it);
  return true;
}

// A WM_QUIT at the front is left there, so that a modal loop does not swallow it and WinGetMsg can
// still find it.
bool DispatchOnePosted() {
  auto& queue = State().queue;
  if (queue.empty() || queue.front().msg == WM_QUIT) {
    return false;
  }
  // Copied and removed before the dispatch, because the handler may post messages or run a modal
  // loop of its own on the same queue.
  const QMSG message = queue.front();
  queue.pop_front();
  WinDispatchMsg(State().hab, &message);
  return true;
}

void RunModalLoop(HWND hwnd, ModalKind kind) {
  if (TestHooks* hooks = InstalledTestHooks()) {
    hooks->ModalStarted(hwnd, kind);
  }
  // Posted messages go before Qt events, and the loop sleeps only when it has none to dispatch.
  // WinPostMsg, WinDismissDlg and DestroyTree call WakeUp, which ends the sleep so that the
  // condition is tested again.
  while (IsOpen(hwnd)) {
    if (DispatchOnePosted()) {
      continue;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (TestHooks* hooks = InstalledTestHooks()) {
    hooks->ModalEnded(hwnd);
  }
}

}  // namespace pm

using pm::Find;
using pm::State;
using pm::Window;
using pm::WindowKind;

// --- Queue
// ----------------------------------------------------------------------------------------

HMQ WinCreateMsgQueue(HAB hab, LONG /*cmsg*/) {
  pm::Layer& s = State();
  if (pm::InjectedFailure("WinCreateMsgQueue")) {
    return NULLHANDLE;
  }
  // There is one queue at a time: a second request fails until the first queue is destroyed.
  if (hab == NULLHANDLE || hab != s.hab || s.hmq != NULLHANDLE) {
    return NULLHANDLE;
  }
  s.hmq = pm::NewHandle();
  return s.hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  pm::Layer& s = State();
  if (hmq == NULLHANDLE || hmq != s.hmq) {
    return FALSE;
  }
  // Messages still waiting are dropped, and WinPostMsg refuses new ones until a queue exists
  // again.
  s.queue.clear();
  s.hmq = NULLHANDLE;
  return TRUE;
}

BOOL WinGetMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast) {
  pm::Layer& s = State();
  if (pqmsg == nullptr) {
    return FALSE;
  }
  *pqmsg = QMSG{};
  // Without a valid anchor or queue the caller gets a WM_QUIT and FALSE, so an ordinary message
  // loop ends instead of spinning.
  if (hab == NULLHANDLE || hab != s.hab || s.hmq == NULLHANDLE) {
    pqmsg->msg = WM_QUIT;
    return FALSE;
  }
  // Each round looks in the queue, lets Qt handle its pending events without waiting, and looks
  // again, since those events may have posted something. Then a test hook may act; if it did, the
  // round restarts. The thread sleeps only when all of these had nothing to give.
  for (;;) {
    if (pm::TakeMessage(hwndFilter, msgFilterFirst, msgFilterLast, pqmsg)) {
      return pqmsg->msg == WM_QUIT ? FALSE : TRUE;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (pm::TakeMessage(hwndFilter, msgFilterFirst, msgFilterLast, pqmsg)) {
      return pqmsg->msg == WM_QUIT ? FALSE : TRUE;
    }
    if (pm::TestHooks* hooks = pm::InstalledTestHooks();
        hooks != nullptr && hooks->RunIdleAction()) {
      continue;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

MRESULT WinDispatchMsg(HAB /*hab*/, const QMSG* pqmsg) {
  // A message posted without a window has no procedure to go to and is dropped here.
  if (pqmsg == nullptr || pqmsg->hwnd == NULLHANDLE) {
    return 0;
  }
  return WinSendMsg(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  pm::Layer& s = State();
  // A null window is allowed and makes a message for the queue itself; a handle that names no
  // window is refused.
  if (s.hmq == NULLHANDLE || (hwnd != NULLHANDLE && Find(hwnd) == nullptr)) {
    return FALSE;
  }
  QMSG message{hwnd, msg, mp1, mp2, pm::Milliseconds(), POINTL{0, 0}};
  if (QCoreApplication::instance() != nullptr) {
    const QPoint cursor = QCursor::pos();
    message.ptl = POINTL{cursor.x(), cursor.y()};
  }
  s.queue.push_back(message);
  pm::WakeUp();
  return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const Window* w = Find(hwnd);
  if (w == nullptr || w->proc == nullptr) {
    return 0;
  }
  // The procedure is copied out because the call may destroy the window together with its record;
  // w is not used after it.
  const PFNWP proc = w->proc;
  return proc(hwnd, msg, mp1, mp2);
}

// --- Windows -------------------------------------------------------------------------------------

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND /*hwndInsertBehind*/, ULONG id,
                     PVOID pCtlData, PVOID /*pPresParams*/) {
  // Makes the record first, then the widget, and returns NULLHANDLE when the class is unknown, the
  // parent does not exist or WM_CREATE refuses.
  pm::Layer& s = State();
  if (pm::InjectedFailure("WinCreateWindow")) {
    return NULLHANDLE;
  }
  if (s.hab == NULLHANDLE || pszClass == nullptr ||
      (hwndParent != HWND_DESKTOP && Find(hwndParent) == nullptr)) {
    return NULLHANDLE;
  }
  const pm::ClassInfo* found = pm::FindWindowClass(pszClass);
  if (found == nullptr) {
    return NULLHANDLE;
  }
  const pm::ClassInfo window_class = *found;  // the table may change while the window is made
  const WindowKind kind = window_class.kind;
  // An owner that does not exist is dropped rather than refused, unlike an unknown parent.
  const HWND owner = Find(hwndOwner) != nullptr ? hwndOwner : NULLHANDLE;
  Window& w = pm::AddWindow(kind, hwndParent, owner, id, flStyle, window_class.proc);
  const HWND hwnd = w.hwnd;
  w.text = pszName != nullptr ? pszName : "";
  w.x = x;
  w.y = y;
  w.cx = std::max<LONG>(cx, 0);
  w.cy = std::max<LONG>(cy, 0);
  // Text, place and size are in the record before this call, so the class's factory can read them.
  // For a desktop parent without a widget the Qt parent is null.
  w.widget = window_class.create_widget(w, pm::ContainerWidget(hwndParent));
  pm::ApplyText(w);
  pm::PlaceWidget(w);
  // Applies to a direct child of a frame's client: the parent must be the very window the frame
  // names as its client.
  if (const Window* parent = Find(hwndParent); parent != nullptr) {
    if (const Window* frame = Find(parent->parent);
        frame != nullptr && frame->kind == WindowKind::kFrame && frame->client == parent->hwnd) {
      pm::KeepClientVisible(frame->hwnd);
    }
  }
  if (QWidget* widget = w.widget.data()) {
    widget->setEnabled((flStyle & WS_DISABLED) == 0);
  }
  // Only client windows get WM_CREATE here. A nonzero answer means the program refuses the window,
  // and it is taken down again.
  if (kind == WindowKind::kClient && WinSendMsg(hwnd, WM_CREATE, MPFROMP(pCtlData), 0) != 0) {
    pm::DestroyTree(hwnd);
    return NULLHANDLE;
  }
  // Looked up again because WM_CREATE may have destroyed the window. The style is read afresh too,
  // so a WinShowWindow call made during WM_CREATE still counts.
  if (Window* created = Find(hwnd); created != nullptr && created->widget) {
    if (QWidget* widget = created->widget.data()) {
      widget->setVisible((created->style & WS_VISIBLE) != 0);
    }
    return hwnd;
  }
  return NULLHANDLE;
}

BOOL WinDestroyWindow(HWND hwnd) {
  if (Find(hwnd) == nullptr) {
    return FALSE;
  }
  pm::DestroyTree(hwnd);
  return TRUE;
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM /*mp1*/, MPARAM /*mp2*/) {
  pm::RecordDefault(hwnd, msg);
  switch (msg) {
    case WM_CLOSE:
      // Posted, so messages queued earlier are handled first. A program that wants to stay open
      // must answer WM_CLOSE itself.
      WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
      return 0;
    default:
      return 0;
  }
}

// Takes effect with the next message. The returned procedure is what the new one should call for
// messages it does not handle; nullptr means nothing was changed.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  Window* w = Find(hwnd);
  if (w == nullptr || pfnwp == nullptr) {
    return nullptr;
  }
  const PFNWP previous = w->proc;
  w->proc = pfnwp;
  return previous;
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  // The client is found through the frame's own field, not by comparing ids. Otherwise the first
  // child with the id wins, and menus are passed over so that a menu's id cannot hide a control's.
  if (const Window* parent = Find(hwndParent);
      parent != nullptr && parent->kind == WindowKind::kFrame && id == FID_CLIENT) {
    return parent->client;
  }
  for (const Window* child : pm::Children(hwndParent)) {
    if (child->id == id && child->kind != WindowKind::kMenu) {
      return child->hwnd;
    }
  }
  return NULLHANDLE;
}

// The style bit is what WinIsWindowEnabled reads, so it changes along with the widget. WM_ENABLE
// is sent even when the state was already the one asked for.
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  Window* w = Find(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  if (fEnable != FALSE) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
  }
  if (QWidget* widget = w->widget.data()) {
    widget->setEnabled(fEnable != FALSE);
  }
  WinSendMsg(hwnd, WM_ENABLE, fEnable != FALSE ? 1 : 0, 0);
  return TRUE;
}

// Looks at the window's own bit; a disabled parent does not change the answer.
BOOL WinIsWindowEnabled(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  Window* w = Find(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  if (fShow != FALSE) {
    w->style |= WS_VISIBLE;
  } else {
    w->style &= ~WS_VISIBLE;
  }
  if (QWidget* widget = w->widget.data()) {
    widget->setVisible(fShow != FALSE);
  }
  return TRUE;
}

BOOL WinSetWindowPos(HWND hwnd, HWND /*hwndInsertBehind*/, LONG x, LONG y, LONG cx, LONG cy,
                     ULONG fl) {
  Window* w = Find(hwnd);
  // Windows placed directly on the desktop are not moved through this call.
  if (w == nullptr || w->parent == HWND_DESKTOP) {
    return FALSE;
  }
  if ((fl & SWP_MOVE) != 0) {
    w->x = x;
    w->y = y;
  }
  if ((fl & SWP_SIZE) != 0) {
    w->cx = std::max<LONG>(cx, 0);
    w->cy = std::max<LONG>(cy, 0);
  }
  pm::PlaceWidget(*w);
  return TRUE;
}

BOOL WinAcceptDroppedFiles(HWND hwnd, BOOL fAccept) {
  const Window* w = Find(hwnd);
  if (w == nullptr || !w->widget) {
    return FALSE;
  }
  w->widget->setAcceptDrops(fAccept != FALSE);
  return TRUE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  Window* w = Find(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  w->text = pszText != nullptr ? pszText : "";
  pm::ApplyText(*w);
  return TRUE;
}

// Returns the length without the terminator, and always terminates what it writes. With a buffer
// of 5, the text "Chapter" is cut to "Chap" and the result is 4. An unknown window gives an empty
// string.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  if (pchBuffer == nullptr || cchBufferMax <= 0) {
    return 0;
  }
  const Window* w = Find(hwnd);
  if (w == nullptr) {
    pchBuffer[0] = '\0';
    return 0;
  }
  const std::size_t length = std::min(w->text.size(), static_cast<std::size_t>(cchBufferMax - 1));
  std::memcpy(pchBuffer, w->text.data(), length);
  pchBuffer[length] = '\0';
  return static_cast<LONG>(length);
}
