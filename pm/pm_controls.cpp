// List boxes, push buttons, static texts and entry fields: their widgets and default procedures
// (entered into the class table at start-up), keys and accelerators.
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <array>
#include <cstring>

#include "pm/pm_internal.h"
#include "pm/pm_text.h"
#include "pm/pm_widgets.h"

namespace pm {
namespace {

constexpr MRESULT kTrue = 1;

HWND OwnerOrParent(const Window& w) {
  return w.owner != NULLHANDLE ? w.owner : w.parent;
}

void NotifyOwner(HWND hwnd, USHORT code) {
  const Window* w = Find(hwnd);
  if (w == nullptr) {
    return;
  }
  WinSendMsg(OwnerOrParent(*w), WM_CONTROL, MPFROM2SHORT(w->id, code), hwnd);
}

ListBoxWidget* ListWidgetOf(const Window& w) {
  return dynamic_cast<ListBoxWidget*>(w.widget.data());
}

// Passes a routed mouse message on to Qt's list behaviour: the real event when the message came
// from one, else an event made from the message's position.
void ListMouse(const Window& w, ULONG msg, MPARAM mp1) {
  ListBoxWidget* list = ListWidgetOf(w);
  if (list == nullptr) {
    return;
  }
  QEvent::Type type = QEvent::MouseButtonPress;
  if (msg == WM_BUTTON1UP) {
    type = QEvent::MouseButtonRelease;
  } else if (msg == WM_BUTTON1DBLCLK) {
    type = QEvent::MouseButtonDblClick;
  }
  if (QMouseEvent* current = list->current_event();
      current != nullptr && current->type() == type && current->button() == Qt::LeftButton) {
    list->BaseMouse(current);
    return;
  }
  const auto x = static_cast<SHORT>(SHORT1FROMMP(mp1));
  const auto y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  const QPointF local = list->ToViewport(x, y);
  const QPointF global = list->viewport()->mapToGlobal(local);
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
  list->BaseMouse(&event);
}

}  // namespace

QWidget* CreateControlWidget(Window& window, QWidget* container) {
  const HWND hwnd = window.hwnd;
  switch (window.kind) {
    case WindowKind::kListBox: {
      auto* list = new ListBoxWidget(hwnd, container);
      list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      list->setSelectionMode((window.style & LS_MULTIPLESEL) != 0
                                 ? QAbstractItemView::MultiSelection
                                 : QAbstractItemView::SingleSelection);
      list->setHorizontalScrollBarPolicy(
          (window.style & LS_HORZSCROLL) != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      list->setWordWrap(false);
      list->setTextElideMode(Qt::ElideNone);
      QObject::connect(list, &QListWidget::itemSelectionChanged,
                       [hwnd] { NotifyOwner(hwnd, LN_SELECT); });
      QObject::connect(list, &QListWidget::doubleClicked,
                       [hwnd](const QModelIndex&) { NotifyOwner(hwnd, LN_ENTER); });
      return list;
    }
    case WindowKind::kButton: {
      auto* button = new ButtonWidget(hwnd, container);
      button->setDefault((window.style & BS_DEFAULT) != 0);
      QObject::connect(button, &QPushButton::clicked, [hwnd, button] {
        const Window* w = Find(hwnd);
        if (w != nullptr) {
          SendCommand(OwnerOrParent(*w), w->id, CMDSRC_PUSHBUTTON, button->from_mouse());
        }
      });
      return button;
    }
    case WindowKind::kStatic: {
      auto* label = new QLabel(container);
      label->setTextFormat(Qt::PlainText);
      Qt::Alignment alignment = Qt::AlignLeft;
      if ((window.style & DT_CENTER) != 0) {
        alignment = Qt::AlignHCenter;
      } else if ((window.style & DT_RIGHT) != 0) {
        alignment = Qt::AlignRight;
      }
      label->setAlignment(alignment | Qt::AlignVCenter);
      return label;
    }
    case WindowKind::kEntryField: {
      auto* edit = new QLineEdit(container);
      QObject::connect(edit, &QLineEdit::textEdited, [hwnd](const QString& text) {
        if (Window* w = Find(hwnd)) {
          w->text = FromDisplay(text);
        }
      });
      return edit;
    }
    default:
      return new QWidget(container);
  }
}

// --- Default procedures
// ---------------------------------------------------------------------------

MRESULT ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  RecordDefault(hwnd, msg);
  Window* w = Find(hwnd);
  if (w == nullptr) {
    return 0;
  }
  ListBoxWidget* list = ListWidgetOf(*w);
  auto& items = w->items;
  const auto count = static_cast<LONG>(items.size());
  const auto index = static_cast<SHORT>(SHORT1FROMMP(mp1));
  switch (msg) {
    case LM_QUERYITEMCOUNT:
      return MRFROMLONG(count);
    case LM_INSERTITEM: {
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      LONG at = index;
      if (at < 0 || at > count) {
        at = count;  // LIT_END, and any position past the end
      }
      items.insert(items.begin() + at, text != nullptr ? text : "");
      if (list != nullptr) {
        const QSignalBlocker blocker(list);
        list->insertItem(at, ToDisplay(items[static_cast<std::size_t>(at)]));
      }
      return MRFROMLONG(at);
    }
    case LM_DELETEITEM: {
      if (index < 0 || index >= count) {
        return MRFROMLONG(count);
      }
      items.erase(items.begin() + index);
      if (list != nullptr) {
        const QSignalBlocker blocker(list);
        delete list->takeItem(index);
      }
      return MRFROMLONG(count - 1);
    }
    case LM_DELETEALL:
      // Quietly: no LN_SELECT for the selection that disappears with the lines.
      items.clear();
      if (list != nullptr) {
        const QSignalBlocker blocker(list);
        list->clear();
      }
      return kTrue;
    case LM_SELECTITEM: {
      if (list == nullptr) {
        return 0;
      }
      const bool select = mp2 != 0;
      if (index == LIT_NONE && !select) {
        list->clearSelection();
        return kTrue;
      }
      if (index < 0 || index >= count) {
        return 0;
      }
      QListWidgetItem* item = list->item(index);
      if (select && list->selectionMode() == QAbstractItemView::SingleSelection) {
        list->setCurrentItem(item);  // selects it and notifies the owner
      }
      item->setSelected(select);
      return kTrue;
    }
    case LM_QUERYSELECTION: {
      if (list == nullptr) {
        return MRFROMSHORT(LIT_NONE);
      }
      for (LONG i = index < 0 ? 0 : index + 1; i < count; ++i) {
        if (list->item(static_cast<int>(i))->isSelected()) {
          return MRFROMSHORT(i);
        }
      }
      return MRFROMSHORT(LIT_NONE);
    }
    case LM_QUERYITEMTEXTLENGTH:
      if (index < 0 || index >= count) {
        return MRFROMSHORT(LIT_ERROR);
      }
      return MRFROMLONG(items[static_cast<std::size_t>(index)].size());
    case LM_QUERYITEMTEXT: {
      char* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
      const USHORT size = SHORT2FROMMP(mp1);
      if (buffer == nullptr || size == 0) {
        return 0;
      }
      if (index < 0 || index >= count) {
        buffer[0] = '\0';
        return 0;
      }
      const std::string& text = items[static_cast<std::size_t>(index)];
      const std::size_t length = std::min<std::size_t>(text.size(), size - 1u);
      std::memcpy(buffer, text.data(), length);
      buffer[length] = '\0';
      return MRFROMLONG(length);
    }
    case LM_SETTOPINDEX:
      if (list != nullptr && index >= 0 && index < count) {
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
        return kTrue;
      }
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
      ListMouse(*w, msg, mp1);
      return kTrue;
    case WM_BUTTON1CLICK:
    case WM_BUTTON2DOWN:  // button 2 neither selects nor takes the focus in a list box
    case WM_BUTTON2UP:
    case WM_BUTTON2CLICK:
    case WM_BUTTON2DBLCLK:
      return kTrue;
    default:
      return 0;
  }
}

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM /*mp1*/, MPARAM /*mp2*/) {
  RecordDefault(hwnd, msg);
  const Window* w = Find(hwnd);
  if (w == nullptr) {
    return 0;
  }
  if (msg == BM_CLICK) {
    if (auto* button = dynamic_cast<QPushButton*>(w->widget.data())) {
      button->click();
    }
    return kTrue;
  }
  return 0;
}

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM /*mp1*/, MPARAM /*mp2*/) {
  RecordDefault(hwnd, msg);
  return 0;
}

MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM /*mp1*/, MPARAM /*mp2*/) {
  RecordDefault(hwnd, msg);
  return 0;
}

// --- Keys
// -----------------------------------------------------------------------------------------

namespace {

struct KeyPair {
  ULONG vk;
  int qt;
};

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
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
      return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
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

bool TranslateAccelerator(QWidget* receiver, int qt_key, Qt::KeyboardModifiers modifiers,
                          const QString& text) {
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
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const HWND frame_hwnd = frame->hwnd;
  const PMACCELTABLE& table = *frame->accels;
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
      match = QtKeyFromVirtualKey(accel.key) == qt_key && held == wanted;
    } else {
      // A character accelerator matches either case; shift only makes the capital.
      const QChar wanted_char(static_cast<char16_t>(accel.key));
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
  if (!filter) {
    filter = new InputFilter(qApp);
    qApp->installEventFilter(filter);
  }
}

}  // namespace pm
