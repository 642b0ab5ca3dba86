// Keys and accelerators: Qt keys as VK_* codes and back, key presses as WM_CHAR parameters, and
// the frame accelerators, applied to every key press before its widget sees it.
#include "pm/pm_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <array>

#include "pm/pm_internal.h"

namespace pm {
namespace {

// One row of the key table, read in both directions by a scan from the top. The first match wins,
// so a code repeated on either side would hide the later row in that direction.
struct KeyPair {
  ULONG vk;
  int qt;
};

// Delete is not in here: both translation functions test for it after the scan. Qt::Key_Enter is
// the keypad key and Qt::Key_Return the main one, so the two keep separate VK_* codes.
constexpr std::array<KeyPair, 26> kKeys = {{
    {VK_ENTER, Qt::Key_Enter},   {VK_NEWLINE, Qt::Key_Return},
    {VK_ESC, Qt::Key_Escape},    {VK_F1, Qt::Key_F1},
    {VK_F2, Qt::Key_F2},         {VK_F3, Qt::Key_F3},
    {VK_F4, Qt::Key_F4},         {VK_F5, Qt::Key_F5},
    {VK_F6, Qt::Key_F6},         {VK_F7, Qt::Key_F7},
    {VK_F8, Qt::Key_F8},         {VK_F9, Qt::Key_F9},
    {VK_F10, Qt::Key_F10},       {VK_F11, Qt::Key_F11},
    {VK_F12, Qt::Key_F12},       {VK_BACKSPACE, Qt::Key_Backspace},
    {VK_TAB, Qt::Key_Tab},       {VK_SPACE, Qt::Key_Space},
    {VK_PAGEUP, Qt::Key_PageUp}, {VK_PAGEDOWN, Qt::Key_PageDown},
    {VK_END, Qt::Key_End},       {VK_HOME, Qt::Key_Home},
    {VK_LEFT, Qt::Key_Left},     {VK_UP, Qt::Key_Up},
    {VK_RIGHT, Qt::Key_Right},   {VK_DOWN, Qt::Key_Down},
}};

// Sees every key press before its widget does, so a frame's accelerators work wherever the
// focus is inside the frame.
class InputFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt also delivers a key press to the native window object before the focus widget. Skipping
    // receivers that are not widgets keeps one press from firing an accelerator there, and makes
    // the cast to QWidget below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
      return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Returning true ends delivery, so a key used as an accelerator never reaches the widget as
    // typing.
    return TranslateAccelerator(static_cast<QWidget*>(watched), key->key(), key->modifiers(),
                                key->text());
  }
};

}  // namespace

ULONG VirtualKeyFromQt(int qt_key) {
  for (const KeyPair& pair : kKeys) {
    if (pair.qt == qt_key) {
      return pair.vk;
    }
  }
  if (qt_key == Qt::Key_Delete) {
    return VK_DELETE;
  }
  return 0;
}

int QtKeyFromVirtualKey(ULONG vk) {
  for (const KeyPair& pair : kKeys) {
    if (pair.vk == vk) {
      return pair.qt;
    }
  }
  if (vk == VK_DELETE) {
    return Qt::Key_Delete;
  }
  return 0;
}

// WM_CHAR parameters for a Qt key press; false when the key means nothing to a program.
bool CharParams(const QKeyEvent* event, MPARAM* mp1, MPARAM* mp2) {
  const ULONG vk = VirtualKeyFromQt(event->key());
  const QString text = event->text();
  USHORT character = 0;
  // Only printable characters below 0x100 count: 'é' (0xE9) passes, '€' (0x20AC) does not, nor
  // does the control character that Ctrl with a letter gives.
  if (!text.isEmpty() && text.at(0).unicode() < 0x100 && text.at(0).isPrint()) {
    character = text.at(0).unicode();
  }
  USHORT flags = 0;
  if (vk != 0) {
    flags |= KC_VIRTUALKEY;
  }
  if (character != 0) {
    flags |= KC_CHAR;
  }
  // A lone Shift press has neither a code nor text and ends here, with mp1 and mp2 left unwritten.
  // F1 goes on with KC_VIRTUALKEY alone, the space bar with both flags.
  if (flags == 0) {
    return false;
  }
  *mp1 = MPFROM2SHORT(flags, 1);
  *mp2 = MPFROM2SHORT(character, vk);
  return true;
}

bool TranslateAccelerator(QWidget* receiver, int qt_key, Qt::KeyboardModifiers modifiers,
                          const QString& text) {
  // The focus may be deep inside the frame, so the frame is found through the top-level widget. A
  // dialog that is a top-level window of its own matches no frame record, and its keys pass
  // through.
  const QWidget* top = receiver->window();
  const Window* frame = nullptr;
  for (auto& [handle, window] : State().windows) {
    if (window->kind == WindowKind::kFrame && window->widget.data() == top) {
      frame = window.get();
      break;
    }
  }
  if (frame == nullptr || frame->accels == nullptr) {
    return false;
  }
  // Qt adds other bits, such as KeypadModifier for keypad keys. Left in, they would make the exact
  // comparison with wanted fail.
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const HWND frame_hwnd = frame->hwnd;
  const PMACCELTABLE& table = *frame->accels;
  // Table order matters: the first entry that matches sends its command and ends the search.
  for (std::size_t i = 0; i < table.accelCount; ++i) {
    const PMACCEL& accel = table.accels[i];
    Qt::KeyboardModifiers wanted;
    if ((accel.flags & AF_SHIFT) != 0) {
      wanted |= Qt::ShiftModifier;
    }
    if ((accel.flags & AF_CONTROL) != 0) {
      wanted |= Qt::ControlModifier;
    }
    if ((accel.flags & AF_ALT) != 0) {
      wanted |= Qt::AltModifier;
    }
    bool match = false;
    if ((accel.flags & AF_VIRTUALKEY) != 0) {
      // Modifiers must be equal, not just included: an entry for plain F3 does not fire on
      // Shift+F3.
      match = QtKeyFromVirtualKey(accel.key) == qt_key && held == wanted;
    } else {
      // A character accelerator matches either case; shift only makes the capital.
      const QChar wanted_char(static_cast<char16_t>(accel.key));
      // The text test serves signs such as '+'. With Ctrl held the text is a control character, so
      // letters and digits are also compared by key code: for 's', toUpper gives 0x53, which is
      // Qt::Key_S.
      const bool same_char =
          (!text.isEmpty() && text.at(0).toCaseFolded() == wanted_char.toCaseFolded()) ||
          (wanted_char.isLetterOrNumber() && qt_key == wanted_char.toUpper().unicode());
      match = same_char && (held & ~Qt::ShiftModifier) == (wanted & ~Qt::ShiftModifier);
    }
    if (match) {
      SendCommand(frame_hwnd, accel.cmd, CMDSRC_ACCELERATOR, false);
      return true;
    }
  }
  return false;
}

void InstallInputFilter() {
  static QPointer<QObject> filter;
  // The filter is a child of the application and dies with it. QPointer then turns null, so the
  // next WinInitialize installs a new one for its new application. The application must exist
  // before this call.
  if (!filter) {
    filter = new InputFilter(qApp);
    qApp->installEventFilter(filter);
  }
}

}  // namespace pm
