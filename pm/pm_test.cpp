// The testing interface: real Qt input for the layer's windows, and read-back of what it showed.
#include "pm/pm_test.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <set>
#include <stdexcept>

#include "pm/pm_internal.h"
#include "pm/pm_keys.h"
#include "pm/pm_widgets.h"

namespace pm::test {
namespace {

// A record that is gone and one that is only dismissed both count as closed, so a timer callback
// that holds nothing but the handle can ask before it acts.
bool IsOpen(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w != nullptr && !w->dismissed;
}

// Closes a modal window the way a user who does not care would: OK for a message box, Cancel for
// the others (a dialog is dismissed directly, as its procedure may ignore Cancel).
void CloseModal(HWND hwnd, ModalKind kind) {
  // The record is looked up again by handle because this runs from a timer: the window may have
  // been answered or destroyed since the timer was set, and then the result it already has must
  // stay.
  Window* w = Find(hwnd);
  if (w == nullptr || w->dismissed) {
    return;
  }
  switch (kind) {
    case ModalKind::kMessageBox:
      w->result = MBID_OK;
      w->dismissed = true;
      // The record can outlive its widget (the QPointer turns null), and the result and the flag
      // count even then.
      if (QWidget* widget = w->widget.data()) {
        widget->hide();
      }
      break;
    case ModalKind::kDialog:
    case ModalKind::kFileDialog:
      WinDismissDlg(hwnd, DID_CANCEL);
      break;
  }
  WakeUp();
}

// The test behaviour of the layer and what it recorded.
class Harness final : public TestHooks {
 public:
  // A planned failure is used up by the call that meets it. Erasing through the iterator removes
  // one entry, not every equal name, so planning the same name twice makes the next two calls
  // fail.
  bool FailCall(std::string_view function) override {
    const auto it = failures.find(function);
    if (it == failures.end()) {
      return false;
    }
    failures.erase(it);
    return true;
  }

  // Runs the next queued action inside the window once it is up; whatever the action leaves open,
  // or a window that no action answers, is closed as if nobody had answered.
  void ModalStarted(HWND modal, ModalKind kind) override {
    ++modal_depth;
    if (modal_actions.empty()) {
      // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): Qt deletes the slot object
      QTimer::singleShot(0, qApp, [modal, kind] { CloseModal(modal, kind); });
      return;
    }
    // The action leaves the queue before it runs. With A and B queued, an A that opens a second
    // modal window thus hands that window B and not itself.
    auto action = std::move(modal_actions.front());
    modal_actions.pop_front();
    QTimer::singleShot(0, qApp, [modal, kind, action = std::move(action)] {
      // If the window closed before the timer fired, its action is dropped; it is not kept for the
      // next modal window.
      if (!IsOpen(modal)) {
        return;
      }
      action(modal);
      // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): Qt deletes the slot object
      QTimer::singleShot(0, qApp, [modal, kind] { CloseModal(modal, kind); });
    });
  }

  void ModalEnded(HWND /*modal*/) override {
    // Clear sets the depth to zero even while a modal window is open, so the end of that window
    // must not take the count below zero.
    if (modal_depth > 0) {
      --modal_depth;
    }
  }

  // Runs one action per call and tells whether there was one. The action is taken off the queue
  // first, so it may queue further actions, which go to the back.
  bool RunIdleAction() override {
    if (idle_actions.empty()) {
      return false;
    }
    auto action = std::move(idle_actions.front());
    idle_actions.pop_front();
    action();
    return true;
  }

  void MessageBoxShown(HWND parent, HWND owner, std::string_view text, std::string_view caption,
                       ULONG id, ULONG style) override {
    // The views are copied into strings because the records are read long after the caller's text
    // may be gone.
    message_boxes.push_back(
        test::MessageBoxShown{parent, owner, std::string(text), std::string(caption), id, style});
  }

  void Tone(ULONG frequency, ULONG duration) override {
    tones.push_back(test::Tone{frequency, duration});
  }

  void Alarm(ULONG type) override {
    // Only error alarms are counted; the other types leave no trace.
    if (type == WA_ERROR) {
      ++alarms;
    }
  }

  // The copy of the window list is not emptied here, as SwitchEntries rebuilds it on every call.
  void Clear() {
    modal_actions.clear();
    idle_actions.clear();
    failures.clear();
    message_boxes.clear();
    tones.clear();
    alarms = 0;
    modal_depth = 0;
  }

  std::deque<std::function<void(HWND)>> modal_actions;
  std::deque<std::function<void()>> idle_actions;
  // A multiset, so that one function can be planned to fail several times; the transparent
  // comparison lets FailCall search with a string_view without building a string.
  std::multiset<std::string, std::less<>> failures;
  std::vector<test::MessageBoxShown> message_boxes;
  std::vector<test::Tone> tones;
  int alarms = 0;
  int modal_depth = 0;
  std::vector<test::SwitchEntry> switch_entries;  // a copy of the window list, for reading
};

// Built on first use and never moved, so the address given to InstallTestHooks stays good from one
// test to the next.
Harness& TheHarness() {
  static Harness harness;
  return harness;
}

// Every function here puts the test behaviour in place before it does its work.
Harness& Use() {
  // Since even plain queries such as Alarms come through here, any of them called after Uninstall
  // puts the hooks back.
  Harness& harness = TheHarness();
  InstallTestHooks(&harness);
  return harness;
}

// Null for an unknown handle and also for a record whose widget has been deleted, so callers need
// only one check.
QWidget* WidgetOf(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w != nullptr ? w->widget.data() : nullptr;
}

// Where a click on the window lands: a list's viewport, else the widget itself.
QWidget* ClickTarget(QWidget* widget) {
  // A null widget fails the cast and is returned as it is, which lets Click pass on the result of
  // WidgetOf unchecked.
  if (auto* area = dynamic_cast<QAbstractScrollArea*>(widget)) {
    return area->viewport();
  }
  return widget;
}

// Undoes the Qt mnemonic marks: a doubled "&" becomes one and a single "&" vanishes, so "Save &&
// E&xit" gives "Save & Exit".
std::string ShownTextOf(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == QLatin1Char('&')) {
      if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += text.at(i);
  }
  return out.toStdString();
}

// Goes depth first: a submenu's title comes directly before its own entries. Texts are appended,
// so the caller supplies an empty vector.
void CollectMenuTexts(const QWidget* menu, std::vector<std::string>* out) {
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      continue;
    }
    out->push_back(ShownTextOf(action->text()));
    if (const QMenu* submenu = action->menu()) {
      CollectMenuTexts(submenu, out);
    }
  }
}

}  // namespace

void Install() {
  Use();
}

void Uninstall() {
  // Hooks that someone else installed stay in place. Queued actions and records are kept as well;
  // Reset is what clears them.
  if (InstalledTestHooks() == &TheHarness()) {
    InstallTestHooks(nullptr);
  }
}

// Each modal window takes one action, in the order they were queued.
void OnNextModal(std::function<void(HWND modal)> action) {
  Use().modal_actions.push_back(std::move(action));
}

void RunWhenIdle(std::function<void()> action) {
  Use().idle_actions.push_back(std::move(action));
}

// The path replaces the whole entry text, and the dialog is then answered through its OK button,
// so its own handling of the name still runs. A window without the entry field is left alone.
void ChooseFile(HWND file_dialog, const std::string& path) {
  Use();
  const HWND entry = WinWindowFromID(file_dialog, DID_FILENAME_ED);
  if (entry == NULLHANDLE) {
    return;
  }
  WinSetWindowText(entry, path.c_str());
  PressButton(file_dialog, DID_OK);
}

void PressButton(HWND dialog, ULONG id) {
  Use();
  const Window* w = Find(dialog);
  if (w == nullptr || !w->widget) {
    return;
  }
  // A message box is answered through Qt's standard buttons and not through child windows with
  // ids, so the id is translated. Any id other than Cancel, Yes or No means OK.
  if (w->kind == WindowKind::kMessageBox) {
    auto* box = static_cast<QMessageBox*>(w->widget.data());
    QMessageBox::StandardButton which = QMessageBox::Ok;
    if (id == MBID_CANCEL) {
      which = QMessageBox::Cancel;
    } else if (id == MBID_YES) {
      which = QMessageBox::Yes;
    } else if (id == MBID_NO) {
      which = QMessageBox::No;
    }
    QAbstractButton* button = box->button(which);
    // Null when the box was made without that button; the press then does nothing and the box
    // stays open.
    if (button != nullptr) {
      button->click();
    }
    return;
  }
  if (auto* button = dynamic_cast<QPushButton*>(WidgetOf(WinWindowFromID(dialog, id)))) {
    button->click();
  }
}

void Click(HWND hwnd) {
  Use();
  if (QWidget* target = ClickTarget(WidgetOf(hwnd))) {
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
  }
}

void RightClick(HWND hwnd, LONG x, LONG y) {
  Use();
  QWidget* widget = WidgetOf(hwnd);
  if (widget == nullptr) {
    return;
  }
  const double scale = ScaleOf(hwnd);
  // The position is in layer pixels counted upward from the bottom edge, while Qt counts rows down
  // from 0. In a widget 100 pixels high at scale 1, y = 0 is row 99 and y = 10 is row 89.
  const QPoint in_widget(ToQtPixels(x, scale), widget->height() - 1 - ToQtPixels(y, scale));
  QWidget* target = ClickTarget(widget);
  // A list's viewport can lie offset inside the widget, so the point is converted to the
  // viewport's own coordinates.
  QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, target->mapFrom(widget, in_widget));
}

void Key(HWND hwnd, ULONG virtual_key) {
  Use();
  QWidget* widget = WidgetOf(hwnd);
  const int key = QtKeyFromVirtualKey(virtual_key);
  // A virtual key without a Qt counterpart translates to 0 and sends nothing.
  if (widget != nullptr && key != 0) {
    QTest::keyClick(widget, static_cast<Qt::Key>(key));
  }
}

void TypeText(HWND hwnd, const std::string& utf8) {
  Use();
  QWidget* widget = WidgetOf(hwnd);
  if (widget == nullptr) {
    return;
  }
  for (const QChar c : QString::fromStdString(utf8)) {
    const char16_t upper = c.toUpper().unicode();
    // Qt's key codes for Latin-1 characters equal the upper-case character, so "a" is sent as key
    // 0x41 with the text "a". Characters whose upper case lies beyond that range arrive as text
    // with an unknown key.
    const auto key = upper < 0x100 ? static_cast<Qt::Key>(upper) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
  }
}

void SelectItem(HWND list_box, LONG index) {
  Use();
  auto* list = dynamic_cast<QListWidget*>(WidgetOf(list_box));
  if (list == nullptr || index < 0 || index >= list->count()) {
    return;
  }
  QListWidgetItem* item = list->item(static_cast<int>(index));
  // The item's rectangle is relative to the viewport, so a line scrolled out of view would be
  // clicked outside it; scrolling has to come before the rectangle is asked for.
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(item).center());
}

void DropFiles(HWND hwnd, const std::vector<std::string>& paths) {
  Use();
  QWidget* widget = WidgetOf(hwnd);
  if (widget == nullptr) {
    return;
  }
  // The events hold only a pointer to this data. That works because sendEvent returns after the
  // widget has handled them.
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths) {
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  }
  data.setUrls(urls);
  const QPoint centre = widget->rect().center();
  QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &enter);
  // As in a real drag, a widget that refuses the entering files never sees the drop.
  if (!enter.isAccepted()) {
    return;
  }
  QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &drop);
}

void ActivateMenuItem(HWND frame, ULONG id) {
  Use();
  QAction* action = FindMenuAction(frame, id);
  if (action != nullptr && action->isEnabled()) {
    action->trigger();
  }
}

void CloseFrame(HWND frame) {
  Use();
  if (QWidget* widget = WidgetOf(frame)) {
    // Only the event is sent, without QWidget::close, so nothing is hidden here even if the widget
    // accepts it; what becomes of the frame is up to the widget's own handling.
    QCloseEvent event;
    QCoreApplication::sendEvent(widget, &event);
  }
}

// Alternates between Qt events and the layer's posted messages until neither brings up another
// message. DispatchOnePosted stops before WM_QUIT, so a quit message stays queued, where
// QuitPosted can see it.
void ProcessEvents() {
  const Harness& harness = Use();
  constexpr int kMostRounds = 10000;
  // The limit ends the loop even when handlers keep posting new messages.
  for (int round = 0; round < kMostRounds; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents alone can leave deleteLater objects waiting, so they are deleted here, but not
    // during a modal window, when callers further up the stack may still be using them.
    if (harness.modal_depth == 0) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (!DispatchOnePosted()) {
      // Qt events handled here may post messages, so the queue gets a second look before the loop
      // gives up.
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (!DispatchOnePosted()) {
        break;
      }
    }
  }
}

// Looks without taking anything from the queue, so asking twice gives the same answer.
bool QuitPosted() {
  Use();
  for (const QMSG& message : State().queue) {
    if (message.msg == WM_QUIT) {
      return true;
    }
  }
  return false;
}

// The reference is to the live list: later boxes are added to it, and ClearRecords and Reset empty
// it. Copy it to compare before and after.
const std::vector<MessageBoxShown>& MessageBoxes() {
  return Use().message_boxes;
}

const std::vector<Tone>& Tones() {
  return Use().tones;
}

int Alarms() {
  return Use().alarms;
}

// The list is rebuilt in place, so a reference from an earlier call shows the new contents too.
const std::vector<SwitchEntry>& SwitchEntries() {
  Harness& harness = Use();
  harness.switch_entries.clear();
  for (const pm::SwitchEntry& entry : State().switch_entries) {
    harness.switch_entries.push_back(SwitchEntry{entry.hwnd, entry.title});
  }
  return harness.switch_entries;
}

// Unlike Reset, this keeps queued actions, planned failures and all windows, so it can be used in
// the middle of a test.
void ClearRecords() {
  Harness& harness = Use();
  harness.message_boxes.clear();
  harness.tones.clear();
  harness.alarms = 0;
}

// These are the lines as the program gave them; ShownItems reads what the widget displays after
// conversion.
std::vector<std::string> ListItems(HWND list_box) {
  Use();
  const Window* w = Find(list_box);
  return w != nullptr ? w->items : std::vector<std::string>{};
}

std::string WindowText(HWND hwnd) {
  Use();
  const Window* w = Find(hwnd);
  return w != nullptr ? w->text : std::string();
}

std::string ShownText(HWND hwnd) {
  Use();
  const Window* w = Find(hwnd);
  if (w == nullptr || !w->widget) {
    return {};
  }
  QWidget* widget = w->widget.data();
  // Only button texts carry "&" marks to remove here; label and entry texts are returned
  // unchanged. Anything else, such as a frame, answers with its window title.
  if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
    return ShownTextOf(button->text());
  }
  if (auto* label = dynamic_cast<QLabel*>(widget)) {
    return label->text().toStdString();
  }
  if (auto* edit = dynamic_cast<QLineEdit*>(widget)) {
    return edit->text().toStdString();
  }
  return widget->windowTitle().toStdString();
}

std::vector<std::string> ShownItems(HWND list_box) {
  Use();
  std::vector<std::string> lines;
  if (auto* list = dynamic_cast<QListWidget*>(WidgetOf(list_box))) {
    for (int i = 0; i < list->count(); ++i) {
      lines.push_back(list->item(i)->text().toStdString());
    }
  }
  return lines;
}

bool IsVisible(HWND hwnd) {
  Use();
  const QWidget* widget = WidgetOf(hwnd);
  return widget != nullptr && widget->isVisible();
}

// The result is in Qt pixels, with the window's scale not divided out, relative to the parent or,
// for a top-level window, to the primary screen. Decorations are not included; FrameRect has them.
RECTL WindowRect(HWND hwnd) {
  Use();
  const QWidget* widget = WidgetOf(hwnd);
  if (widget == nullptr) {
    return RECTL{0, 0, 0, 0};
  }
  const QRect geometry = widget->geometry();
  int parent_height = 0;
  if (widget->isWindow()) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    parent_height = screen != nullptr ? screen->geometry().height() : 0;
  } else if (const QWidget* parent = widget->parentWidget()) {
    parent_height = parent->height();
  }
  // Turns Qt's downward y into a bottom edge counted upward. In a parent 200 high, a widget at y
  // 30 with height 50 has its bottom at 200 - 80 = 120 and its top at 170.
  const LONG bottom = parent_height - (geometry.y() + geometry.height());
  return RECTL{geometry.x(), bottom, geometry.x() + geometry.width(), bottom + geometry.height()};
}

RECTL DesktopRect() {
  Use();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return RECTL{0, 0, 0, 0};
  }
  return RECTL{0, 0, screen->geometry().width(), screen->geometry().height()};
}

RECTL AvailableDesktopRect() {
  Use();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return RECTL{0, 0, 0, 0};
  }
  const QRect area = screen->availableGeometry();
  const int height = screen->geometry().height();
  // Top plus height is used because QRect::bottom() is one less than that sum. On a screen 1080
  // high with a free area from row 40, 1040 high, this gives bottom 0 and top 1040.
  return RECTL{area.left(), height - (area.top() + area.height()), area.left() + area.width(),
               height - area.top()};
}

RECTL FrameRect(HWND hwnd) {
  Use();
  const QWidget* widget = WidgetOf(hwnd);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (widget == nullptr || !widget->isWindow() || screen == nullptr) {
    return RECTL{0, 0, 0, 0};
  }
  const QRect frame = widget->frameGeometry();
  const int height = screen->geometry().height();
  return RECTL{frame.left(), height - (frame.top() + frame.height()), frame.left() + frame.width(),
               height - frame.top()};
}

// The size is in Qt pixels, without decorations and without the window's scale. Child windows are
// ignored, and the events are processed so that the new layout is in place on return.
void ResizeWindow(HWND hwnd, LONG cx, LONG cy) {
  Use();
  if (QWidget* widget = WidgetOf(hwnd); widget != nullptr && widget->isWindow()) {
    widget->resize(static_cast<int>(cx), static_cast<int>(cy));
    QCoreApplication::processEvents();
  }
}

std::vector<std::string> MenuTexts(HWND frame) {
  Use();
  std::vector<std::string> texts;
  const Window* w = Find(frame);
  if (w == nullptr || !w->widget) {
    return texts;
  }
  const QWidget* menu = w->widget.data();
  if (w->kind == WindowKind::kFrame) {
    // A frame's entries hang on its menu bar, whereas a loaded menu's widget holds them itself.
    // menuWidget gives null when there is no bar, where menuBar would create one.
    menu = static_cast<const QMainWindow*>(menu)->menuWidget();
  }
  if (menu != nullptr) {
    CollectMenuTexts(menu, &texts);
  }
  return texts;
}

std::string FontFamily(HWND hwnd) {
  Use();
  const QWidget* widget = WidgetOf(hwnd);
  // QFontInfo names the family really in use after font matching, which may differ from the one
  // asked for.
  return widget != nullptr ? QFontInfo(widget->font()).family().toStdString() : std::string();
}

bool IsFixedPitch(HWND hwnd) {
  Use();
  const QWidget* widget = WidgetOf(hwnd);
  return widget != nullptr && QFontInfo(widget->font()).fixedPitch();
}

std::string ListHeading(HWND list_box) {
  Use();
  const auto* list = dynamic_cast<const pm::ListBoxWidget*>(WidgetOf(list_box));
  return list != nullptr ? list->Heading().toStdString() : std::string();
}

bool ShowsWhole(HWND hwnd) {
  Use();
  QWidget* widget = WidgetOf(hwnd);
  if (widget == nullptr) {
    return false;
  }
  // Applies style and font now, so that a widget not shown yet is measured as it will appear.
  widget->ensurePolished();
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    list->doItemsLayout();  // the lines' width as they are laid out now
    const QScrollBar* sideways = list->horizontalScrollBar();
    // A scroll range of 0 means no line is wider than the viewport.
    return sideways == nullptr || sideways->maximum() == 0;
  }
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    const QRect room = label->contentsRect();
    if (label->wordWrap()) {
      // Wrapped text is fitted to the width, so its height decides; unwrapped text is judged by
      // its width alone.
      return label->heightForWidth(room.width()) <= room.height();
    }
    return label->fontMetrics().horizontalAdvance(label->text()) <= room.width();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
    return button->fontMetrics().horizontalAdvance(button->text().remove(u'&')) < button->width();
  }
  // Kinds without a measuring rule count as shown whole.
  return true;
}

std::vector<ULONG> DefaultProcessed(HWND hwnd) {
  Use();
  const Window* w = Find(hwnd);
  return w != nullptr ? w->default_seen : std::vector<ULONG>{};
}

// Pixels are stored row by row from the top, 0xRRGGBB each: in an image 10 wide, x = 3, y = 2 is
// at index 23. A missing widget gives the empty default.
Pixels Grab(HWND hwnd) {
  Use();
  Pixels pixels;
  QWidget* widget = WidgetOf(hwnd);
  if (widget == nullptr) {
    return pixels;
  }
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  pixels.width = image.width();
  pixels.height = image.height();
  pixels.rgb.reserve(static_cast<std::size_t>(image.width()) *
                     static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      pixels.rgb.push_back(image.pixel(x, y) & 0xFFFFFFu);
    }
  }
  return pixels;
}

void FailNext(const std::string& function_name) {
  static const std::set<std::string> kKnown = {
      "WinInitialize",   "WinCreateMsgQueue", "WinRegisterClass", "WinCreateStdWindow",
      "WinCreateWindow", "WinDlgBox",         "WinFileDlg"};
  // A name outside the list throws at once, as a misspelt one would otherwise wait in the set and
  // never match a call.
  if (kKnown.count(function_name) == 0) {
    throw std::invalid_argument("pm::test::FailNext: no failure for " + function_name);
  }
  Use().failures.insert(function_name);
}

void Reset() {
  Use().Clear();
  Layer& s = State();
  // The handles are collected first because DestroyTree removes records from the map, which must
  // not happen while it is being iterated.
  std::vector<HWND> top_level;
  for (auto& [handle, window] : s.windows) {
    // A window whose parent has no record is the root of a tree; its children go with it and need
    // no call of their own.
    if (Find(window->parent) == nullptr) {
      top_level.push_back(handle);
    }
  }
  for (HWND hwnd : top_level) {
    DestroyTree(hwnd);
  }
  s.windows.clear();
  if (QCoreApplication::instance() != nullptr) {
    // Widgets were only marked for later deletion; they are deleted now so that none reaches into
    // the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  FreeFileNames();
  s.hab = NULLHANDLE;
  s.hmq = NULLHANDLE;
  // The built-in controls are in this table too, so they must be registered again before windows
  // of those classes can be created.
  s.classes.clear();
  // Emptied after the windows are destroyed, so messages posted by procedures during WM_DESTROY
  // are dropped as well.
  s.queue.clear();
  s.paints.clear();
  s.spaces.clear();
  s.switch_entries.clear();
}

}  // namespace pm::test
