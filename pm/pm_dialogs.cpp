// Dialog boxes from templates, the default dialog procedure, and message boxes.
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "pm/pm_internal.h"
#include "pm/pm_widgets.h"

namespace pm {
namespace {

// Builds modal boxes on top of the window layer and runs each one until it has an answer. A
// template's sizes are in dialog units: they are turned into pixels from the font, shrunk if the
// screen is too small, and used for the frame and its items alike. WinDlgBox creates the windows,
// sends WM_INITDLG, shows the dialog and loops until WinDismissDlg marks it, then reads the result
// and destroys the tree. Message boxes wrap a QMessageBox in a record so that the same loop can
// wait for them.
LONG Scale(LONG units, double unit) {
  return static_cast<LONG>(std::lround(static_cast<double>(units) * unit));
}

// Returns the first enabled button marked as default, or NULLHANDLE, in which case Enter is left
// unhandled.
HWND DefaultButton(HWND dialog) {
  for (const Window* child : Children(dialog)) {
    if (child->kind == WindowKind::kButton && (child->style & BS_DEFAULT) != 0 &&
        (child->style & WS_DISABLED) == 0) {
      return child->hwnd;
    }
  }
  return NULLHANDLE;
}

ULONG MessageBoxResult(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok:
      return MBID_OK;
    case QMessageBox::Cancel:
      return MBID_CANCEL;
    case QMessageBox::Yes:
      return MBID_YES;
    case QMessageBox::No:
      return MBID_NO;
    default:
      return MBID_ERROR;
  }
}

// A dialog whose owner's window is on the screen goes over the middle of that window, kept
// (with its decorations) inside the free area of the screen that shows it, whatever the template's
// position: on a large screen, or on a second one, it opens where the user is looking. Its size
// stays as it is.
void PlaceOverOwner(HWND dialog, HWND owner) {
  Window* w = Find(dialog);
  const QWidget* top = TopLevelWidget(owner);
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (w == nullptr || top == nullptr || !top->isVisible() || top->screen() == nullptr ||
      primary == nullptr) {
    return;
  }
  const QRect area = top->screen()->availableGeometry();
  // The dialog has not been shown yet, so its decorations are estimated from the program's visible
  // windows.
  const QMargins margins = KnownFrameMargins(nullptr);
  QRect placed(QPoint(0, 0),
               QSize(static_cast<int>(w->cx), static_cast<int>(w->cy)).grownBy(margins));
  // The rectangle includes the decorations while it is centred and kept inside the area, so the
  // title bar stays on the screen too; the margins come off afterwards.
  placed.moveCenter(top->frameGeometry().center());
  placed = KeptInside(placed, area).marginsRemoved(margins);
  w->x = placed.left();
  // Layer y counts up from the primary screen's lower edge, which is what PlaceWidget undoes. With
  // a primary height of 1080, top 300 and height 200, y is 580, and PlaceWidget gets back 1080 -
  // 580 - 200 = 300.
  w->y = primary->geometry().height() - placed.top() - placed.height();
  PlaceWidget(*w);
}

}  // namespace

// One unit is a quarter of the average character width across and an eighth of the font height
// down: a font 8 wide and 16 high gives 2 pixels each way. The values stay fractional so that
// rounding happens once, when a coordinate is scaled.
DialogUnits DialogUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  return DialogUnits{metrics.averageCharWidth() / 4.0, metrics.height() / 8.0};
}

// Shrinks the units rather than single coordinates, so everything scaled with them afterwards fits
// together. The returned factor lets a caller that lays out again later repeat the same shrinking;
// 1 means the layout fitted as it was.
double FitDialogUnits(DialogUnits* units, LONG cx, LONG cy, HWND owner) {
  const QMargins margins = KnownFrameMargins(nullptr);
  const QSize layout(static_cast<int>(std::lround(static_cast<double>(cx) * units->x)),
                     static_cast<int>(std::lround(static_cast<double>(cy) * units->y)));
  const double fit =
      FitScale(layout, QSize(margins.left() + margins.right(), margins.top() + margins.bottom()),
               AvailableArea(TopLevelWidget(owner)));
  units->x *= fit;
  units->y *= fit;
  return fit;
}

// Makes the record and its widget but does not show it; ShowDialog does that once the controls
// exist. The sizes are in pixels here, already scaled. A parent without a record becomes the
// desktop, and an unknown owner is dropped.
HWND CreateDialogWindow(WindowKind kind, HWND parent, HWND owner, PFNWP proc, ULONG frame_flags,
                        const char* title, ULONG id, LONG x, LONG y, LONG cx, LONG cy) {
  // The owner's window is preferred as Qt parent, and the layer parent serves when the owner has
  // none.
  QWidget* qt_parent = TopLevelWidget(owner);
  if (qt_parent == nullptr) {
    qt_parent = TopLevelWidget(parent);
  }
  const HWND dialog_parent = Find(parent) != nullptr ? parent : HWND_DESKTOP;
  Window& dialog = AddWindow(kind, dialog_parent, Find(owner) != nullptr ? owner : NULLHANDLE, id,
                             WS_VISIBLE, proc);
  dialog.text = title != nullptr ? title : "";
  dialog.x = x;
  dialog.y = y;
  dialog.cx = cx;
  dialog.cy = cy;
  auto* widget = new DialogWidget(dialog.hwnd, qt_parent, TopLevelFlags(Qt::Dialog, frame_flags));
  widget->setWindowModality(Qt::ApplicationModal);
  dialog.widget = widget;
  ApplyText(dialog);
  PlaceWidget(dialog);
  // Without a sizing border the size is pinned, so the user cannot pull the dialog out of its
  // layout.
  if ((frame_flags & FCF_SIZEBORDER) == 0) {
    widget->setFixedSize(static_cast<int>(cx), static_cast<int>(cy));
  }
  return dialog.hwnd;
}

void ShowDialog(HWND dialog) {
  Window* w = Find(dialog);
  QWidget* widget = w != nullptr ? w->widget.data() : nullptr;
  if (widget == nullptr) {
    return;
  }
  widget->show();
  widget->raise();
  widget->activateWindow();
  // The keyboard goes to the first enabled tab stop that has a widget.
  for (const Window* child : Children(dialog)) {
    QWidget* child_widget = child->widget.data();
    if ((child->style & WS_TABSTOP) != 0 && (child->style & WS_DISABLED) == 0 &&
        child_widget != nullptr) {
      child_widget->setFocus(Qt::OtherFocusReason);
      break;
    }
  }
}

}  // namespace pm

using pm::Find;
using pm::State;
using pm::Window;
using pm::WindowKind;

// Blocks until the dialog is dismissed and returns the result given to WinDismissDlg. DID_ERROR
// stands for a missing template, no anchor, or a dialog destroyed before its result could be read.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE /*hmod*/, ULONG idDlg,
                PVOID pCreateParams) {
  if (pm::InjectedFailure("WinDlgBox")) {
    return DID_ERROR;
  }
  const PMDLGTEMPLATE* resource = pm::FindDialog(idDlg);
  if (resource == nullptr || State().hab == NULLHANDLE) {
    return DID_ERROR;
  }
  const PMDLGITEM& frame = resource->frame;
  pm::DialogUnits units = pm::DialogUnitsOf(QApplication::font());
  // Done before anything is scaled, so that the frame and its items use the same shrunken units.
  pm::FitDialogUnits(&units, frame.cx, frame.cy, hwndOwner);
  const HWND dialog = pm::CreateDialogWindow(
      WindowKind::kDialog, hwndParent, hwndOwner,
      pfnDlgProc != nullptr ? pfnDlgProc : WinDefDlgProc, frame.frameFlags, frame.text,
      resource->id, pm::Scale(frame.x, units.x), pm::Scale(frame.y, units.y),
      pm::Scale(frame.cx, units.x), pm::Scale(frame.cy, units.y));
  pm::PlaceOverOwner(dialog, hwndOwner);
  for (std::size_t i = 0; i < resource->itemCount; ++i) {
    const PMDLGITEM& item = resource->items[i];
    WinCreateWindow(dialog, item.windowClass, item.text, item.style, pm::Scale(item.x, units.x),
                    pm::Scale(item.y, units.y), pm::Scale(item.cx, units.x),
                    pm::Scale(item.cy, units.y), dialog, HWND_TOP, item.id, nullptr, nullptr);
  }
  HWND focus = NULLHANDLE;
  for (const Window* child : pm::Children(dialog)) {
    if ((child->style & WS_TABSTOP) != 0) {
      focus = child->hwnd;
      break;
    }
  }
  // Sent after the items exist but before the dialog is visible, so the procedure can fill them in
  // unseen. It may also dismiss or destroy the dialog, hence the fresh lookup that follows.
  WinSendMsg(dialog, WM_INITDLG, focus, MPFROMP(pCreateParams));
  const Window* w = Find(dialog);
  if (w == nullptr) {
    return DID_ERROR;
  }
  // A dialog dismissed during WM_INITDLG is not shown at all; its result is returned straight
  // away.
  if (!w->dismissed) {
    pm::ShowDialog(dialog);
    pm::RunModalLoop(dialog, pm::ModalKind::kDialog);
  }
  w = Find(dialog);
  // Read before DestroyTree, which erases the record that holds it.
  const ULONG result = w != nullptr ? w->result : DID_ERROR;
  pm::DestroyTree(dialog);
  return result;
}

// Marks and hides the dialog but does not destroy it: the function that runs the modal loop still
// needs the result from the record and cleans up afterwards. Windows of other kinds are refused.
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  Window* w = Find(hwndDlg);
  if (w == nullptr || (w->kind != WindowKind::kDialog && w->kind != WindowKind::kFileDialog)) {
    return FALSE;
  }
  w->result = usResult;
  w->dismissed = true;
  if (QWidget* widget = w->widget.data()) {
    widget->hide();
  }
  // The modal loop may be asleep and would otherwise notice the dismissal only at the next event.
  pm::WakeUp();
  return TRUE;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  pm::RecordDefault(hwndDlg, msg);
  switch (msg) {
    case WM_INITDLG:
      return FALSE;
    case WM_COMMAND:
      // Any command ends the dialog with its id as the result, so a procedure must handle the
      // commands that should keep it open.
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return 0;
    case WM_CLOSE:
      // Closing is sent as a cancel command through the dialog's own procedure, so a program that
      // handles DID_CANCEL also sees the window being closed.
      WinSendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return 0;
    case WM_CHAR: {
      const USHORT flags = SHORT1FROMMP(mp1);
      const USHORT vk = SHORT2FROMMP(mp2);
      // Acts on the press of a virtual key; releases and plain characters are reported as not
      // handled.
      if ((flags & KC_KEYUP) != 0 || (flags & KC_VIRTUALKEY) == 0) {
        return FALSE;
      }
      if (vk == VK_ENTER || vk == VK_NEWLINE) {
        const HWND button = pm::DefaultButton(hwndDlg);
        if (button == NULLHANDLE) {
          return FALSE;
        }
        // Enter works like clicking the button, so the command comes from the button rather than
        // from here.
        WinSendMsg(button, BM_CLICK, MPVOID, MPVOID);
        return TRUE;
      }
      if (vk == VK_ESC) {
        WinSendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                   MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return TRUE;
      }
      return FALSE;
    }
    default:
      return 0;
  }
}

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
  const std::string text = pszText != nullptr ? pszText : "";
  const std::string caption = pszCaption != nullptr ? pszCaption : "";
  // Called before the check for an application, so tests see the box even where none can be shown.
  if (pm::TestHooks* hooks = pm::InstalledTestHooks()) {
    hooks->MessageBoxShown(hwndParent, hwndOwner, text, caption, idWindow, flStyle);
  }
  if (QCoreApplication::instance() == nullptr) {
    return MBID_ERROR;
  }

  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The style holds separate numbers, the icon in one hex digit and the button set in another, so
  // each is masked out and compared as a value, not tested as a bit.
  if ((flStyle & 0x00F0) == MB_ERROR) {
    icon = QMessageBox::Critical;
  } else if ((flStyle & 0x00F0) == MB_WARNING) {
    icon = QMessageBox::Warning;
  } else if ((flStyle & 0x00F0) == MB_INFORMATION) {
    icon = QMessageBox::Information;
  }
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QMessageBox::StandardButton second = QMessageBox::NoButton;
  ULONG closed_result = MBID_OK;  // the answer when the box is closed without a button
  switch (flStyle & 0x000F) {
    case MB_OKCANCEL:
      buttons = QMessageBox::Ok | QMessageBox::Cancel;
      second = QMessageBox::Cancel;
      closed_result = MBID_CANCEL;
      break;
    case MB_YESNO:
      buttons = QMessageBox::Yes | QMessageBox::No;
      second = QMessageBox::No;
      closed_result = MBID_NO;
      break;
    case MB_YESNOCANCEL:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      second = QMessageBox::No;
      closed_result = MBID_CANCEL;
      break;
    default:
      break;
  }
  QWidget* qt_parent = pm::TopLevelWidget(hwndOwner);
  if (qt_parent == nullptr) {
    qt_parent = pm::TopLevelWidget(hwndParent);
  }
  // The record has no procedure, so messages sent to it return 0. It exists to give the modal loop
  // a handle to watch and a place for the result.
  Window& box = pm::AddWindow(WindowKind::kMessageBox, HWND_DESKTOP,
                              Find(hwndOwner) != nullptr ? hwndOwner : NULLHANDLE, idWindow,
                              flStyle, nullptr);
  const HWND hwnd = box.hwnd;
  box.text = caption;
  auto* widget =
      new QMessageBox(icon, pm::ToDisplay(caption), pm::ToDisplay(text), buttons, qt_parent);
  widget->setTextFormat(Qt::PlainText);
  widget->setWindowModality(Qt::ApplicationModal);
  box.widget = widget;
  box.result = closed_result;
  if (second != QMessageBox::NoButton) {
    // Escape means Cancel with three buttons and the second button with two. MB_DEFBUTTON2 makes
    // the second button the default, which is No in the three-button box; without it that box
    // defaults to Yes, and for two buttons the choice is left to Qt.
    const bool three = (buttons & QMessageBox::Cancel) != 0 && (buttons & QMessageBox::Yes) != 0;
    widget->setEscapeButton(three ? QMessageBox::Cancel : second);
    if ((flStyle & MB_DEFBUTTON2) != 0) {
      widget->setDefaultButton(second);
    } else if (three) {
      widget->setDefaultButton(QMessageBox::Yes);
    }
  }
  // The handle is captured rather than the record, which may be gone by the time the signal
  // arrives.
  QObject::connect(widget, &QMessageBox::buttonClicked, [hwnd, widget](QAbstractButton* button) {
    if (Window* w = Find(hwnd)) {
      w->result = pm::MessageBoxResult(widget->standardButton(button));
    }
  });
  // Also comes when the box is closed without a button; the result then keeps the value set from
  // closed_result.
  QObject::connect(widget, &QMessageBox::finished, [hwnd](int) {
    if (Window* w = Find(hwnd)) {
      w->dismissed = true;
    }
    pm::WakeUp();
  });
  widget->show();
  widget->activateWindow();  // the keyboard goes to the box, also where no window manager does it
  pm::RunModalLoop(hwnd, pm::ModalKind::kMessageBox);
  const Window* w = Find(hwnd);
  const ULONG result = w != nullptr ? w->result : MBID_ERROR;
  pm::DestroyTree(hwnd);
  return result;
}
