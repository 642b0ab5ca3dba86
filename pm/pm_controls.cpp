// List boxes, push buttons, static texts and entry fields: their widgets and default procedures
// (entered into the class table at start-up).
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pm/pm_internal.h"
#include "pm/pm_widgets.h"

namespace pm {
namespace {

constexpr MRESULT kTrue = 1;

// Notifications and commands from a control go to its owner if it has one, and otherwise to its
// parent.
HWND OwnerOrParent(const Window& w) {
  return w.owner != NULLHANDLE ? w.owner : w.parent;
}

// Takes a handle and looks the window up at the moment of sending, because Qt signals call it
// later, when the window may be gone; an unknown handle sends nothing. The message carries the
// control's id and the notification code in mp1 and its handle in mp2.
void NotifyOwner(HWND hwnd, USHORT code) {
  const Window* w = Find(hwnd);
  if (w == nullptr) {
    return;
  }
  WinSendMsg(OwnerOrParent(*w), WM_CONTROL, MPFROM2SHORT(w->id, code), hwnd);
}

// Gives null when the window has no widget or one of another kind, so callers test the result
// before using it.
ListBoxWidget* ListWidgetOf(const Window& w) {
  return dynamic_cast<ListBoxWidget*>(w.widget.data());
}

// Gives every line of a list box the list's one line size, so that no line is measured by its
// text when the list lays itself out.
class LineDelegate : public QStyledItemDelegate {
 public:
  explicit LineDelegate(ListBoxWidget* list) : QStyledItemDelegate(list), list_(list) {}
  QSize sizeHint(const QStyleOptionViewItem& /*option*/,
                 const QModelIndex& /*index*/) const override {
    return list_->LineSize();
  }

 private:
  ListBoxWidget* list_;
};

// Inserts lines at index (LIT_END or past the end: at the end); returns where the first went.
LONG InsertLines(Window& w, LONG index, const std::vector<std::string>& lines) {
  auto& items = w.items;
  const auto count = static_cast<LONG>(items.size());
  // With three lines present, an index of -1 or 7 becomes 3, while 3 itself stays and also means
  // the end.
  const LONG at = index < 0 || index > count ? count : index;
  // The stored lines and the widget's rows must keep the same count and order: ListBoxProc checks
  // an index against items and then uses it on the widget. The stored text stays in the program's
  // encoding, and the widget gets a converted copy.
  items.insert(items.begin() + at, lines.begin(), lines.end());
  if (ListBoxWidget* list = ListWidgetOf(w)) {
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) {
      shown.push_back(ToDisplay(line));
    }
    // Blocks the list's own signals, so inserting lines cannot reach the owner as LN_SELECT.
    const QSignalBlocker blocker(list);
    list->NoteLines(shown);
    list->insertItems(static_cast<int>(at), shown);
  }
  return at;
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
  // The type and button must match too: a program may send, say, a button-up while a press is
  // being handled, and that press must not be replayed in its place.
  if (QMouseEvent* current = list->current_event();
      current != nullptr && current->type() == type && current->button() == Qt::LeftButton) {
    list->BaseMouse(current);
    return;
  }
  // The coordinates are signed 16-bit values: 0xFFFF means -1, a point just outside the window,
  // not 65535.
  const auto x = static_cast<SHORT>(SHORT1FROMMP(mp1));
  const auto y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  const QPointF local = list->ToViewport(x, y);
  const QPointF global = list->viewport()->mapToGlobal(local);
  // Qt reports the buttons still held after the event, so a release of the left button leaves
  // none.
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
  list->BaseMouse(&event);
}

}  // namespace

// The container becomes the new widget's Qt parent and so owns it. Styles are read here once, at
// creation. The signal handlers capture the handle, not the Window reference, and look it up each
// time they run.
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
      list->setUniformItemSizes(true);
      // Qt views do not take ownership of a delegate; the list is its parent and deletes it.
      list->setItemDelegate(new LineDelegate(list));
      QObject::connect(list, &QListWidget::itemSelectionChanged,
                       [hwnd] { NotifyOwner(hwnd, LN_SELECT); });
      QObject::connect(list, &QListWidget::doubleClicked,
                       [hwnd](const QModelIndex&) { NotifyOwner(hwnd, LN_ENTER); });
      return list;
    }
    case WindowKind::kButton: {
      auto* button = new ButtonWidget(container);
      button->setDefault((window.style & BS_DEFAULT) != 0);
      // The signal comes from mouse, keyboard and BM_CLICK alike, so all of them send the command
      // from here; from_mouse is read at the time of the click.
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
      // Centring wins when both style bits are set.
      if ((window.style & DT_CENTER) != 0) {
        alignment = Qt::AlignHCenter;
      } else if ((window.style & DT_RIGHT) != 0) {
        alignment = Qt::AlignRight;
      }
      label->setAlignment(alignment |
                          ((window.style & DT_WORDBREAK) != 0 ? Qt::AlignTop : Qt::AlignVCenter));
      label->setWordWrap((window.style & DT_WORDBREAK) != 0);
      return label;
    }
    case WindowKind::kEntryField: {
      auto* edit = new QLineEdit(container);
      // Qt emits textEdited for the user's changes but not for setText, so text set by the program
      // is not written back through this handler.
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
  // Read for all messages, but meaningful just for those that carry an index in mp1. The signed
  // cast turns 0xFFFF into -1, so negative special values compare correctly.
  const auto index = static_cast<SHORT>(SHORT1FROMMP(mp1));
  switch (msg) {
    case LM_QUERYITEMCOUNT:
      return MRFROMLONG(count);
    case LM_INSERTITEM: {
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      return MRFROMLONG(InsertLines(*w, index, {text != nullptr ? text : ""}));
    }
    case LM_INSERTMULTITEMS: {
      const auto* info = static_cast<const LBOXINFO*>(PVOIDFROMMP(mp1));
      const auto* texts = static_cast<const PCSZ*>(PVOIDFROMMP(mp2));
      // A null text array is accepted when there are no lines to insert.
      if (info == nullptr || (texts == nullptr && info->ulItemCount != 0)) {
        return 0;
      }
      std::vector<std::string> lines;
      lines.reserve(info->ulItemCount);
      for (ULONG i = 0; i < info->ulItemCount; ++i) {
        lines.emplace_back(texts[i] != nullptr ? texts[i] : "");
      }
      InsertLines(*w, info->lItemIndex, lines);
      return MRFROMLONG(info->ulItemCount);
    }
    case LM_DELETEITEM: {
      if (index < 0 || index >= count) {
        // A bad index deletes nothing and returns the unchanged count; a deletion returns the
        // lines remaining.
        return MRFROMLONG(count);
      }
      items.erase(items.begin() + index);
      if (list != nullptr) {
        const QSignalBlocker blocker(list);
        // takeItem removes the row and hands the item to the caller, who must delete it.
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
        list->ForgetLines();
      }
      return kTrue;
    case LM_SELECTITEM: {
      if (list == nullptr) {
        return 0;
      }
      const bool select = mp2 != 0;
      // LIT_NONE is negative, so this case must come before the range check.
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
      // In a multiple-selection list this does the whole job. In a single-selection list it also
      // covers a line that is already current but not selected, for which setCurrentItem changes
      // nothing.
      item->setSelected(select);
      return kTrue;
    }
    case LM_QUERYSELECTION: {
      if (list == nullptr) {
        return MRFROMSHORT(LIT_NONE);
      }
      // The search starts after the given line: index 2 begins at 3, and a negative index begins
      // at 0. Passing each result back in walks through a multiple selection until LIT_NONE.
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
      // Counts stored bytes without the terminating zero, not displayed characters.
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
      // The size includes the terminating zero: a 10-byte line and a size of 5 copy 4 bytes and
      // then the zero. Size 0 is turned away above, since the unsigned subtraction would wrap to a
      // huge limit.
      const std::size_t length = std::min<std::size_t>(text.size(), size - 1u);
      std::memcpy(buffer, text.data(), length);
      buffer[length] = '\0';
      return MRFROMLONG(length);
    }
    case LM_SETHEADING:
      if (list != nullptr) {
        const char* text = static_cast<const char*>(PVOIDFROMMP(mp1));
        list->SetHeading(text != nullptr ? ToDisplay(text) : QString());
      }
      return kTrue;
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
    // The press and release have already been passed to the list, so the click itself needs no
    // action.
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
      // Emits clicked, and the handler connected in CreateControlWidget sends the command. Qt
      // ignores the call on a disabled button.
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

}  // namespace pm
