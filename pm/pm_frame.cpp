// Standard frame windows with their menus, accelerators and icons; pop-up menus; the window list.
#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "pm/pm_internal.h"
#include "pm/pm_widgets.h"

namespace pm {
namespace {

// The size the shell gives a new frame's client: room for controls that reach 890 pixels to the
// right and 500 up, with a margin.
constexpr int kClientWidth = 920;
// Both sizes are in window units, turned into pixels by the frame's scale. KeepClientVisible uses
// them again as the upper limit of a frame's minimum size.
constexpr int kClientHeight = 560;

// Where a menu's commands go when an item is chosen.
HWND CommandTarget(HWND menu_window) {
  const Window* w = Find(menu_window);
  if (w == nullptr) {
    return NULLHANDLE;
  }
  // Menu bar items carry the frame's own handle, so their commands go to the frame itself. A
  // pop-up menu carries its own handle, and its commands go to whichever window owns it at that
  // moment.
  return w->kind == WindowKind::kFrame ? w->hwnd : w->owner;
}

// Fills one menu level and calls itself for each submenu. The same menu_window is passed down
// unchanged, so an item at any depth reports to the same target.
void AddMenuItems(QWidget* menu, const PMMENUITEM* items, std::size_t count, HWND menu_window) {
  for (std::size_t i = 0; i < count; ++i) {
    const PMMENUITEM& item = items[i];
    if ((item.style & MIS_SEPARATOR) != 0) {
      auto* separator = new QAction(menu);
      separator->setSeparator(true);
      menu->addAction(separator);
      continue;
    }
    const QString text = MnemonicText(item.text != nullptr ? item.text : "");
    QAction* action = nullptr;
    if ((item.style & MIS_SUBMENU) != 0) {
      auto* submenu = new QMenu(text, menu);
      AddMenuItems(submenu, item.submenu, item.submenuCount, menu_window);
      action = submenu->menuAction();
    } else {
      action = new QAction(text, menu);
      const ULONG id = item.id;
      // The handler keeps the handle, not a target or a pointer: CommandTarget runs when the item
      // is chosen, so an owner set later by WinPopupMenu takes effect.
      QObject::connect(action, &QAction::triggered, [menu_window, id] {
        SendCommand(CommandTarget(menu_window), id, CMDSRC_MENU, true);
      });
    }
    // FindAction looks items up by this number; the action that opens a submenu gets one as well.
    action->setData(QVariant::fromValue(static_cast<uint>(item.id)));
    action->setEnabled((item.attribute & MIA_DISABLED) == 0);
    if ((item.attribute & MIA_CHECKED) != 0) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    menu->addAction(action);
  }
}

// Images without data, or whose PNG does not load, are left out; if none loads the result is an
// empty icon.
QIcon IconFrom(const PMICON& resource) {
  QIcon icon;
  for (std::size_t i = 0; i < resource.imageCount; ++i) {
    const PMICONIMAGE& image = resource.images[i];
    QPixmap pixmap;
    if (image.png != nullptr &&
        pixmap.loadFromData(image.png, static_cast<uint>(image.pngSize), "PNG")) {
      icon.addPixmap(pixmap);
    }
  }
  return icon;
}

// Searches depth first and returns the first match in menu order. Separators are passed over
// because they carry no id and their empty data would read as 0.
QAction* FindAction(const QWidget* menu, ULONG id) {
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator() && action->data().toUInt() == id) {
      return action;
    }
    if (const QMenu* submenu = action->menu()) {
      if (QAction* found = FindAction(submenu, id)) {
        return found;
      }
    }
  }
  return nullptr;
}

// Asks menuWidget() because QMainWindow::menuBar() would create a bar where there is none. The
// size hint serves because the bar has not been laid out before the frame is first shown.
int MenuHeight(const QMainWindow* frame) {
  return frame->menuWidget() != nullptr ? frame->menuWidget()->sizeHint().height() : 0;
}

// Sizes and places a new frame on the primary screen. Its client gets the size the shell gives
// every client, scaled down when the frame, with its menu bar and its decorations, would not fit
// the free area of the screen; the frame is centred there.
void FitFrame(Window& frame) {
  auto* widget = static_cast<QMainWindow*>(frame.widget.data());
  widget->winId();  // a native window knows its decorations (where the platform tells them)
  const QRect area = AvailableArea(nullptr);
  const QMargins margins = KnownFrameMargins(widget);
  const int menu_height = MenuHeight(widget);
  // What the frame needs around its client. With margins of 8 left, 8 right, 30 top and 8 bottom
  // and a menu bar 22 high, this is 16 by 60.
  const QSize outside(margins.left() + margins.right(),
                      margins.top() + margins.bottom() + menu_height);
  frame.scale = FitScale(QSize(kClientWidth, kClientHeight), outside, area);
  const QSize client(ToQtPixels(kClientWidth, frame.scale), ToQtPixels(kClientHeight, frame.scale));
  // The menu bar takes its height from the inside of the main window, so it is added here to leave
  // the client its full height.
  widget->resize(client.width(), client.height() + menu_height);
  if (!area.isEmpty()) {
    // The widget's size leaves out the decorations, while move() places the outer corner of a
    // top-level window; the margins are added so that the whole frame is centred.
    QRect placed(QPoint(0, 0), widget->size().grownBy(margins));
    placed.moveCenter(area.center());
    widget->move(KeptInside(placed, area).topLeft());
  }
}

}  // namespace

// Sets the client's minimum size from the controls it now holds, and does nothing unless the
// handle names a frame whose client and widgets still exist.
void KeepClientVisible(HWND frame_hwnd) {
  const Window* frame = Find(frame_hwnd);
  const Window* client = frame != nullptr ? Find(frame->client) : nullptr;
  if (frame == nullptr || frame->kind != WindowKind::kFrame || client == nullptr ||
      !frame->widget || !client->widget) {
    return;
  }
  // The controls are placed from the client's lower-left corner: the client must reach as far
  // right and as far up as the farthest of them.
  LONG right = 0;
  LONG top = 0;
  for (const Window* child : Children(client->hwnd)) {
    if (child->kind != WindowKind::kMenu) {
      // A control at x 700 that is 190 wide reaches 890, which stays below the limit of 920; one
      // that reaches 1000 is cut to 920 before scaling.
      right = std::max(right, child->x + child->cx);
      top = std::max(top, child->y + child->cy);
    }
  }
  // A control beyond the client's first size does not make the frame larger than its screen.
  const QSize needed(
      std::min(ToQtPixels(right, frame->scale), ToQtPixels(kClientWidth, frame->scale)),
      std::min(ToQtPixels(top, frame->scale), ToQtPixels(kClientHeight, frame->scale)));
  client->widget->setMinimumSize(needed);
  // A frame without a size border keeps the size it has.
  auto* widget = static_cast<QMainWindow*>(frame->widget.data());
  // Equal limits mark a frame fixed by setFixedSize. Lowering only its minimum would let the user
  // shrink it.
  if (widget->minimumSize() != widget->maximumSize()) {
    widget->setMinimumSize(needed.width(), needed.height() + MenuHeight(widget));
  }
}

MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  RecordDefault(hwnd, msg);
  const Window* w = Find(hwnd);
  if (w == nullptr) {
    return 0;
  }
  switch (msg) {
    case WM_CLOSE:
    case WM_COMMAND:
      // The frame hands both on to its client, which decides.
      if (Find(w->client) != nullptr) {
        // The client's answer is returned as the frame's own.
        return WinSendMsg(w->client, msg, mp1, mp2);
      }
      if (msg == WM_CLOSE) {
        // With no client to decide, closing the frame ends the message loop, while a command is
        // dropped.
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
      }
      return 0;
    default:
      return 0;
  }
}

// Menu commands do not pass through here; the handlers connected in AddMenuItems send them
// straight to the target.
MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM /*mp1*/, MPARAM /*mp2*/) {
  RecordDefault(hwnd, msg);
  return 0;
}

QAction* FindMenuAction(HWND window, ULONG id) {
  const Window* w = Find(window);
  if (w == nullptr || !w->widget) {
    return nullptr;
  }
  if (w->kind == WindowKind::kFrame) {
    const auto* frame = static_cast<const QMainWindow*>(w->widget.data());
    return frame->menuWidget() != nullptr ? FindAction(frame->menuWidget(), id) : nullptr;
  }
  return FindAction(w->widget.data(), id);
}

}  // namespace pm

using pm::Find;
using pm::State;
using pm::Window;
using pm::WindowKind;

// Checks everything that can be refused before making a window, then builds frame, menu and
// client, sizes them, sends WM_CREATE and shows the frame last.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE /*hmod*/, ULONG idResources,
                        HWND* phwndClient) {
  pm::Layer& s = State();
  // Cleared first, so that every failing return leaves the caller with NULLHANDLE here.
  if (phwndClient != nullptr) {
    *phwndClient = NULLHANDLE;
  }
  if (pm::InjectedFailure("WinCreateStdWindow")) {
    return NULLHANDLE;
  }
  if (s.hab == NULLHANDLE || (hwndParent != HWND_DESKTOP && Find(hwndParent) == nullptr)) {
    return NULLHANDLE;
  }
  const ULONG create_flags = pflCreateFlags != nullptr ? *pflCreateFlags : 0;
  const pm::ClassInfo* client_class = nullptr;
  // A null or empty class name gives a frame without a client; an unknown name makes the call
  // fail.
  if (pszClientClass != nullptr && *pszClientClass != '\0') {
    client_class = pm::FindWindowClass(pszClientClass);
    if (client_class == nullptr) {
      return NULLHANDLE;
    }
  }

  Window& frame = pm::AddWindow(WindowKind::kFrame, HWND_DESKTOP, NULLHANDLE, idResources, flStyle,
                                pm::FrameProc);
  const HWND frame_hwnd = frame.hwnd;
  frame.text = pszTitle != nullptr ? pszTitle : "";
  auto* widget = new pm::FrameWidget(frame_hwnd);
  widget->setWindowFlags(pm::TopLevelFlags(Qt::Window, create_flags));
  frame.widget = widget;
  pm::ApplyText(frame);

  if ((create_flags & FCF_MENU) != 0) {
    if (const PMMENU* menu = pm::FindMenu(idResources)) {
      // This has to come before FitFrame, which counts the height of the menu bar. A missing menu
      // resource just leaves the frame without a bar.
      pm::AddMenuItems(widget->menuBar(), menu->items, menu->itemCount, frame_hwnd);
    }
  }
  if ((create_flags & FCF_ACCELTABLE) != 0) {
    frame.accels = pm::FindAccelTable(idResources);
  }
  if ((create_flags & FCF_ICON) != 0) {
    if (const PMICON* icon = pm::FindIcon(idResources)) {
      widget->setWindowIcon(pm::IconFrom(*icon));
    }
  }

  HWND client_hwnd = NULLHANDLE;
  if (client_class != nullptr) {
    Window& client = pm::AddWindow(client_class->kind, frame_hwnd, frame_hwnd, FID_CLIENT,
                                   flClientStyle | WS_VISIBLE, client_class->proc);
    client_hwnd = client.hwnd;
    client.widget = client_class->create_widget(client, widget);
    widget->setCentralWidget(client.widget);
    // Set before WM_CREATE is sent, so that FrameProc and KeepClientVisible can already find the
    // client while it handles that message.
    frame.client = client_hwnd;
  }

  pm::FitFrame(frame);
  // Fixes the size FitFrame has just chosen, so it must follow that call.
  if ((create_flags & FCF_SIZEBORDER) == 0) {
    widget->setFixedSize(widget->size());
  }

  // A nonzero answer to WM_CREATE refuses the creation: the frame is destroyed with everything
  // under it.
  if (client_hwnd != NULLHANDLE && WinSendMsg(client_hwnd, WM_CREATE, MPVOID, MPVOID) != 0) {
    pm::DestroyTree(frame_hwnd);
    return NULLHANDLE;
  }
  // The client's code may have destroyed the frame during WM_CREATE, so it is looked up again by
  // handle before use.
  Window* created = Find(frame_hwnd);
  if (created == nullptr) {
    return NULLHANDLE;
  }
  if (QWidget* shown = created->widget.data(); shown != nullptr && (flStyle & WS_VISIBLE) != 0) {
    shown->show();
  }
  if (phwndClient != nullptr) {
    *phwndClient = client_hwnd;
  }
  return frame_hwnd;
}

HWND WinLoadMenu(HWND hwndFrame, HMODULE /*hmod*/, ULONG idMenu) {
  const PMMENU* resource = pm::FindMenu(idMenu);
  if (resource == nullptr || State().hab == NULLHANDLE) {
    return NULLHANDLE;
  }
  // An unknown frame handle does not fail the call; the menu then has no owner until WinPopupMenu
  // gives it one.
  const HWND owner = Find(hwndFrame) != nullptr ? hwndFrame : NULLHANDLE;
  Window& menu = pm::AddWindow(WindowKind::kMenu, HWND_DESKTOP, owner, idMenu, 0, pm::MenuProc);
  auto* widget = new QMenu(pm::TopLevelWidget(owner));
  menu.widget = widget;
  pm::AddMenuItems(widget, resource->items, resource->itemCount, menu.hwnd);
  return menu.hwnd;
}

BOOL WinCheckMenuItem(HWND hwndMenu, ULONG id, BOOL fCheck) {
  QAction* action = pm::FindMenuAction(hwndMenu, id);
  if (action == nullptr || action->menu() != nullptr) {
    return FALSE;
  }
  // Items start out checkable only if their resource marks them checked, so this must come before
  // setChecked. Setting the state from code does not emit triggered, so no command is sent.
  action->setCheckable(true);
  action->setChecked(fCheck != FALSE);
  return TRUE;
}

// An id that is not found gives FALSE, the same answer as an unchecked item.
BOOL WinIsMenuItemChecked(HWND hwndMenu, ULONG id) {
  const QAction* action = pm::FindMenuAction(hwndMenu, id);
  return action != nullptr && action->isChecked() ? TRUE : FALSE;
}

BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                  ULONG fs) {
  Window* menu = Find(hwndMenu);
  if (menu == nullptr || menu->kind != WindowKind::kMenu || !menu->widget) {
    return FALSE;
  }
  // The new owner stays for later pop-ups too; an unknown handle leaves the previous one in place.
  if (Find(hwndOwner) != nullptr) {
    menu->owner = hwndOwner;
  }
  QPoint global(static_cast<int>(x), static_cast<int>(y));
  if (const QWidget* parent = pm::ContainerWidget(hwndParent)) {
    const double scale = pm::ScaleOf(hwndParent);
    // Window coordinates count up from the lower-left corner, Qt's count down from the top. In a
    // parent 300 pixels high, a scaled y of 40 becomes row 259, and 0 becomes the last row, 299.
    global = parent->mapToGlobal(
        QPoint(pm::ToQtPixels(x, scale), parent->height() - 1 - pm::ToQtPixels(y, scale)));
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    global = QPoint(static_cast<int>(x), screen->geometry().height() - 1 - static_cast<int>(y));
  }
  QAction* at = nullptr;
  if ((fs & PU_POSITIONONITEM) != 0 && idItem >= 0) {
    at = pm::FindMenuAction(hwndMenu, static_cast<ULONG>(idItem));
  }
  // popup() returns at once, so TRUE means the menu was put up, not that an item was chosen. With
  // an action given, the menu is placed so that this item lies at the point.
  static_cast<QMenu*>(menu->widget.data())->popup(global, at);
  return TRUE;
}

HSWITCH WinAddSwitchEntry(const SWCNTRL* pswctl) {
  if (pswctl == nullptr) {
    return NULLHANDLE;
  }
  Window* w = Find(pswctl->hwnd);
  if (w == nullptr) {
    return NULLHANDLE;
  }
  // The length is bounded by the array, so a title that fills it without a terminating zero is
  // still read correctly.
  const std::string title(pswctl->szSwtitle, strnlen(pswctl->szSwtitle, sizeof pswctl->szSwtitle));
  auto& entries = State().switch_entries;
  // One entry per window: a second call renames the entry.
  std::erase_if(entries, [hwnd = w->hwnd](const pm::SwitchEntry& e) { return e.hwnd == hwnd; });
  // A renamed entry moves to the end of the list, since its old one was erased.
  entries.push_back(pm::SwitchEntry{w->hwnd, title});
  // The title is only a fallback for a top-level window that has none; an existing title is kept.
  if (QWidget* widget = w->widget.data();
      widget != nullptr && widget->isWindow() && widget->windowTitle().isEmpty()) {
    widget->setWindowTitle(pm::ToDisplay(title));
  }
  return pm::NewHandle();
}
