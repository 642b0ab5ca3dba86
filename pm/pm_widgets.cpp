/*
 * Turns Qt events into WM_ messages that WinSendMsg delivers to a window's procedure while the
 * event is still being handled. The handlers look their handle up with Find before sending, and
 * mouse positions are scaled and flipped from Qt's downward y to the layer's upward y on the way.
 * While a list box mouse message is being sent, the Qt event behind it is held in current_event_,
 * so that the default procedure can give it to BaseMouse for Qt's own selection handling. Painting
 * shares its QPainter through State(), where the entry lasts only as long as WM_PAINT runs. File
 * drops are the exception to direct sending: they are queued and arrive after the drop event has
 * ended.
 */
#include "pm/pm_widgets.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <string>
#include <vector>

#include "pm/pm_internal.h"
#include "pm/pm_keys.h"

namespace pm {
namespace {

MPARAM PointParam(LONG x, LONG y) {
  return MPFROM2SHORT(x, y);
}

// A point in a widget (Qt, y downward) in its window's layer coordinates (y upward).
MPARAM LayerPoint(HWND hwnd, const QWidget* widget, QPoint p) {
  const double scale = ScaleOf(hwnd);
  // The flip comes before the scaling: in a widget 100 pixels high, Qt's top row 0 becomes 99 and
  // its bottom row 99 becomes 0.
  return PointParam(ToLayerPixels(p.x(), scale),
                    ToLayerPixels(widget->height() - 1 - p.y(), scale));
}

// The local files that a drag carries, as paths; empty when it carries none.
std::vector<std::string> DroppedPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) {
    return paths;
  }
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      paths.push_back(url.toLocalFile().toStdString());
    }
  }
  return paths;
}

// Picks the message for the left or right button; 0 stands for any other button, and callers take
// it to mean that there is nothing to send.
ULONG ButtonMessage(Qt::MouseButton button, ULONG left, ULONG right) {
  if (button == Qt::LeftButton) {
    return left;
  }
  if (button == Qt::RightButton) {
    return right;
  }
  return 0;
}

}  // namespace

Qt::WindowFlags TopLevelFlags(Qt::WindowType type, ULONG frame_flags) {
  // CustomizeWindowHint switches off Qt's default decorations; without it, a frame with no FCF_*
  // flags would still get a title bar and buttons.
  Qt::WindowFlags flags = type | Qt::CustomizeWindowHint;
  if ((frame_flags & FCF_TITLEBAR) != 0) {
    flags |= Qt::WindowTitleHint;
  }
  if ((frame_flags & FCF_SYSMENU) != 0) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  }
  if ((frame_flags & FCF_MINBUTTON) != 0) {
    flags |= Qt::WindowMinimizeButtonHint;
  }
  if ((frame_flags & FCF_MAXBUTTON) != 0) {
    flags |= Qt::WindowMaximizeButtonHint;
  }
  return flags;
}

// --- ClientWidget
// ---------------------------------------------------------------------------------

ClientWidget::ClientWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
  setFocusPolicy(Qt::ClickFocus);
}

void ClientWidget::paintEvent(QPaintEvent* event) {
  if (Find(hwnd_) == nullptr) {
    return;
  }
  QPainter painter(this);
  // The painter lives on this stack frame, so code reached through WM_PAINT may use it only until
  // WinSendMsg returns.
  State().paints.push_back(PaintSession{hwnd_, &painter, height(), event->rect()});
  WinSendMsg(hwnd_, WM_PAINT, MPVOID, MPVOID);
  auto& paints = State().paints;
  // Entries are removed by painter address, not by popping the last one, so a paint running
  // outside this one keeps its own session. Presentation spaces still tied to this painter go too,
  // as they would otherwise point at a dead object.
  std::erase_if(paints, [&painter](const PaintSession& p) { return p.painter == &painter; });
  auto& spaces = State().spaces;
  std::erase_if(spaces, [&painter](const auto& entry) { return entry.second.painter == &painter; });
}

void ClientWidget::resizeEvent(QResizeEvent* event) {
  if (Find(hwnd_) == nullptr) {
    return;
  }
  // Children are placed before WM_SIZE is sent, so the procedure finds them in their new positions
  // and any move it makes itself is not overwritten here.
  PlaceChildren(hwnd_);
  // Qt gives an invalid old size (-1 x -1) on a widget's first resize; the program sees 0 x 0
  // instead.
  const QSize old_size = event->oldSize().isValid() ? event->oldSize() : QSize(0, 0);
  const double scale = ScaleOf(hwnd_);
  WinSendMsg(
      hwnd_, WM_SIZE,
      MPFROM2SHORT(ToLayerLength(old_size.width(), scale), ToLayerLength(old_size.height(), scale)),
      MPFROM2SHORT(ToLayerLength(width(), scale), ToLayerLength(height(), scale)));
}

void ClientWidget::keyPressEvent(QKeyEvent* event) {
  MPARAM mp1 = 0;
  MPARAM mp2 = 0;
  // A key that CharParams cannot express goes to QWidget, which passes it on to the parent widget.
  if (Find(hwnd_) == nullptr || !CharParams(event, &mp1, &mp2)) {
    QWidget::keyPressEvent(event);
    return;
  }
  WinSendMsg(hwnd_, WM_CHAR, mp1, mp2);
}

void ClientWidget::mousePressEvent(QMouseEvent* event) {
  const ULONG msg = ButtonMessage(event->button(), WM_BUTTON1DOWN, WM_BUTTON2DOWN);
  if (Find(hwnd_) == nullptr || msg == 0) {
    return;
  }
  WinSendMsg(hwnd_, msg, LayerPoint(hwnd_, this, event->position().toPoint()), 0);
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* event) {
  const ULONG up = ButtonMessage(event->button(), WM_BUTTON1UP, WM_BUTTON2UP);
  const ULONG click = ButtonMessage(event->button(), WM_BUTTON1CLICK, WM_BUTTON2CLICK);
  if (Find(hwnd_) == nullptr || up == 0) {
    return;
  }
  const QPoint p = event->position().toPoint();
  const MPARAM where = LayerPoint(hwnd_, this, p);
  WinSendMsg(hwnd_, up, where, 0);
  // Qt keeps sending mouse events to the widget that was pressed, so a release can lie outside it.
  // Dragging off before letting go therefore gives an up message but no click.
  if (rect().contains(p)) {
    WinSendMsg(hwnd_, click, where, 0);
  }
}

void ClientWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedPaths(event->mimeData()).empty()) {
    event->acceptProposedAction();
  }
}

void ClientWidget::dragMoveEvent(QDragMoveEvent* event) {
  // Qt asks again as the drag moves, so accepting only on entry is not enough to keep the drop
  // allowed.
  if (!DroppedPaths(event->mimeData()).empty()) {
    event->acceptProposedAction();
  }
}

void ClientWidget::dropEvent(QDropEvent* event) {
  // The paths are copied out now because the mime data belongs to the drag and may be gone when
  // the queued call runs.
  std::vector<std::string> paths = DroppedPaths(event->mimeData());
  if (paths.empty() || Find(hwnd_) == nullptr) {
    return;
  }
  event->acceptProposedAction();
  // The drop ends first (the file manager waits for it); the program hears of it afterwards, when
  // it may show boxes of its own.
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): Qt deletes the slot object
  QMetaObject::invokeMethod(
      this,
      [hwnd = hwnd_, paths = std::move(paths)] {
        // The window may have been destroyed between the drop and this call. If the widget itself
        // is deleted first, Qt discards the call, since the widget is its context object.
        if (Find(hwnd) == nullptr) {
          return;
        }
        // For two files, mp1 is 2 and mp2 points to an array of two C strings. Array and strings
        // die when the call ends, so a receiver must copy what it wants to keep.
        std::vector<const char*> texts;
        texts.reserve(paths.size());
        for (const std::string& path : paths) {
          texts.push_back(path.c_str());
        }
        WinSendMsg(hwnd, WM_DROPFILES, MPFROMLONG(texts.size()), MPFROMP(texts.data()));
      },
      Qt::QueuedConnection);
}

// --- FrameWidget
// ----------------------------------------------------------------------------------

FrameWidget::FrameWidget(HWND hwnd, QWidget* parent) : QMainWindow(parent), hwnd_(hwnd) {}

void FrameWidget::closeEvent(QCloseEvent* event) {
  // The program decides: the frame only reports the wish to close.
  event->ignore();
  if (Find(hwnd_) != nullptr) {
    WinSendMsg(hwnd_, WM_CLOSE, MPVOID, MPVOID);
  }
}

// --- ListBoxWidget
// --------------------------------------------------------------------------------

ListBoxWidget::ListBoxWidget(HWND hwnd, QWidget* parent) : QListWidget(parent), hwnd_(hwnd) {}

// The list font is fixed-pitch, so a line is only measured when it has more characters than any
// line before it.
void ListBoxWidget::NoteLines(const QStringList& lines) {
  // Finds the longest line that beats the record, or -1 for none. With a record of 10 and lines of
  // 8, 12, 12 and 15 characters, index 1 and then index 3 is chosen, and only the last is
  // measured.
  qsizetype longest = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > widest_chars_ &&
        (longest < 0 || lines[i].size() > lines[longest].size())) {
      longest = i;
    }
  }
  if (longest < 0) {
    return;
  }
  widest_chars_ = lines[longest].size();
  const int pixels = fontMetrics().horizontalAdvance(lines[longest]);
  if (pixels > widest_pixels_) {
    widest_pixels_ = pixels;
    scheduleDelayedItemsLayout();  // the one line size has changed
  }
}

// Removing the heading does not narrow the lines: its width stays in the record until ForgetLines
// is called.
void ListBoxWidget::SetHeading(const QString& heading) {
  if (heading.isEmpty()) {
    delete heading_;
    heading_ = nullptr;
    setViewportMargins(0, 0, 0, 0);
    return;
  }
  if (heading_ == nullptr) {
    heading_ = new QLabel(this);
    heading_->setTextFormat(Qt::PlainText);
    heading_->setFont(font());
    heading_->setAutoFillBackground(true);
    heading_->setBackgroundRole(QPalette::Button);
  }
  heading_->setText(heading);
  NoteLines({heading});  // the list is at least as wide as its heading
  // The margin must equal the heading height used in PlaceHeading, and must be set before that
  // call, which reads the viewport's position. With a font 16 pixels high both are 18.
  setViewportMargins(0, fontMetrics().height() + 2, 0, 0);
  heading_->show();
  PlaceHeading();
}

// The heading sits above the viewport, its text where the lines' text starts, moved sideways
// as the lines are scrolled.
void ListBoxWidget::PlaceHeading() {
  if (heading_ == nullptr) {
    return;
  }
  const QRect lines = viewport()->geometry();
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const int shift = horizontalScrollBar()->value();
  heading_->setGeometry(lines.left(), lines.top() - fontMetrics().height() - 2, lines.width(),
                        fontMetrics().height() + 2);
  // With a margin of 3 and a scroll value of 30 the left margin is -27, which moves the text left
  // along with the lines.
  heading_->setContentsMargins(margin - shift, 0, 0, 0);
}

void ListBoxWidget::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  PlaceHeading();
}

void ListBoxWidget::scrollContentsBy(int dx, int dy) {
  QListWidget::scrollContentsBy(dx, dy);
  if (dx != 0) {
    PlaceHeading();
  }
}

// Starts the width record afresh so that it can shrink. The heading is counted again at once, but
// lines still in the list count only when they are given to NoteLines again.
void ListBoxWidget::ForgetLines() {
  widest_chars_ = 0;
  widest_pixels_ = 0;
  if (heading_ != nullptr) {
    NoteLines({heading_->text()});
  }
  scheduleDelayedItemsLayout();
}

QSize ListBoxWidget::LineSize() const {
  // The item view's text margins on both sides of a line.
  const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  return {widest_pixels_ + margin, fontMetrics().height()};
}

// The calls name QListWidget explicitly; going through this class's overrides would send the
// message again and never end.
void ListBoxWidget::BaseMouse(QMouseEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      QListWidget::mousePressEvent(event);
      break;
    case QEvent::MouseButtonRelease:
      QListWidget::mouseReleaseEvent(event);
      break;
    case QEvent::MouseButtonDblClick:
      QListWidget::mouseDoubleClickEvent(event);
      break;
    default:
      break;
  }
}

// Reverses LayerPoint, then subtracts the viewport's offset, which includes the heading's height.
QPoint ListBoxWidget::ToViewport(LONG x, LONG y) const {
  const double scale = ScaleOf(hwnd_);
  const QPoint in_widget(ToQtPixels(x, scale), height() - 1 - ToQtPixels(y, scale));
  return viewport()->mapFrom(this, in_widget);
}

// Mouse events of a scroll area arrive in viewport coordinates, so the position is first mapped to
// the whole list box. The previous event is put back afterwards because a procedure can cause
// another event to be routed before it returns.
void ListBoxWidget::Route(QMouseEvent* event, ULONG msg) {
  const QPoint p = viewport()->mapTo(this, event->position().toPoint());
  QMouseEvent* outer = current_event_;
  current_event_ = event;
  WinSendMsg(hwnd_, msg, LayerPoint(hwnd_, this, p), 0);
  current_event_ = outer;
}

void ListBoxWidget::mousePressEvent(QMouseEvent* event) {
  const ULONG msg = ButtonMessage(event->button(), WM_BUTTON1DOWN, WM_BUTTON2DOWN);
  if (Find(hwnd_) == nullptr || msg == 0) {
    QListWidget::mousePressEvent(event);
    return;
  }
  press_inside_[msg == WM_BUTTON1DOWN ? 0 : 1] = true;
  Route(event, msg);
}

void ListBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
  const ULONG up = ButtonMessage(event->button(), WM_BUTTON1UP, WM_BUTTON2UP);
  if (Find(hwnd_) == nullptr || up == 0) {
    QListWidget::mouseReleaseEvent(event);
    return;
  }
  const int index = up == WM_BUTTON1UP ? 0 : 1;
  const bool was_pressed = press_inside_[index];
  press_inside_[index] = false;
  Route(event, up);
  // A click needs a press seen earlier and a release over the lines. The window is looked up again
  // because the procedure may have destroyed it while handling the up message.
  if (was_pressed && Find(hwnd_) != nullptr &&
      viewport()->rect().contains(event->position().toPoint())) {
    Route(event, up == WM_BUTTON1UP ? WM_BUTTON1CLICK : WM_BUTTON2CLICK);
  }
}

// Does not set press_inside_, so the release that ends a double click sends an up message but no
// second click.
void ListBoxWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  const ULONG msg = ButtonMessage(event->button(), WM_BUTTON1DBLCLK, WM_BUTTON2DBLCLK);
  if (Find(hwnd_) == nullptr || msg == 0) {
    QListWidget::mouseDoubleClickEvent(event);
    return;
  }
  Route(event, msg);
}

void ListBoxWidget::keyPressEvent(QKeyEvent* event) {
  const Window* w = Find(hwnd_);
  if (w != nullptr && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // Enter is reported to the owner, or to the parent when there is no owner. It never reaches
    // the list's own procedure as WM_CHAR, and other keys go straight to Qt.
    const HWND owner = w->owner != NULLHANDLE ? w->owner : w->parent;
    WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(w->id, LN_ENTER), hwnd_);
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

// --- ButtonWidget
// ---------------------------------------------------------------------------------

ButtonWidget::ButtonWidget(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter presses the button that has the focus, as the space bar does.
      if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        event->accept();
        click();
        return;
      }
      // Enter with Ctrl, Alt or Shift is left unhandled, so that Qt offers it to the parent.
      // Keypad Enter carries KeypadModifier and counts as plain.
      event->ignore();
      return;
    case Qt::Key_Escape:
      event->ignore();  // the dialog's default procedure decides
      return;
    default:
      QPushButton::keyPressEvent(event);
  }
}

void ButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Qt emits clicked() from inside the release handler, so a slot that reads from_mouse() sees
  // true for a mouse click and false for one made by key.
  from_mouse_ = true;
  QPushButton::mouseReleaseEvent(event);
  from_mouse_ = false;
}

// --- DialogWidget
// ---------------------------------------------------------------------------------

DialogWidget::DialogWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), hwnd_(hwnd) {}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
  MPARAM mp1 = 0;
  MPARAM mp2 = 0;
  if (Find(hwnd_) == nullptr || !CharParams(event, &mp1, &mp2)) {
    QWidget::keyPressEvent(event);
    return;
  }
  // A nonzero result means the procedure used the key; on zero the event is marked as unhandled
  // for Qt.
  if (WinSendMsg(hwnd_, WM_CHAR, mp1, mp2) != 0) {
    event->accept();
  } else {
    event->ignore();
  }
}

void DialogWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (Find(hwnd_) != nullptr) {
    WinSendMsg(hwnd_, WM_CLOSE, MPVOID, MPVOID);
  }
}

void DialogWidget::resizeEvent(QResizeEvent* /*event*/) {
  const Window* w = Find(hwnd_);
  // A file dialog has a layout routine of its own, while other dialogs use the general placement
  // of children.
  if (w != nullptr && w->kind == WindowKind::kFileDialog) {
    LayOutFileDialog(hwnd_);
  } else {
    PlaceChildren(hwnd_);
  }
}

}  // namespace pm
