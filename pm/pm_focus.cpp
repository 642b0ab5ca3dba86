// The keyboard focus.
#include <QApplication>
#include <QWidget>

#include "pm/pm_internal.h"

BOOL WinSetFocus(HWND /*hwndDesktop*/, HWND hwndSetFocus) {
  const pm::Window* w = pm::Find(hwndSetFocus);
  QWidget* widget = w != nullptr ? w->widget.data() : nullptr;
  if (widget == nullptr || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus) {
    return FALSE;
  }
  // A closed modal window leaves no window active; the focus needs its window active too.
  if (QWidget* top = widget->window(); !top->isActiveWindow()) {
    top->activateWindow();
  }
  widget->setFocus(Qt::OtherFocusReason);
  return TRUE;
}

HWND WinQueryFocus(HWND /*hwndDesktop*/) {
  const QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) {
    return NULLHANDLE;
  }
  for (const auto& [handle, window] : pm::State().windows) {
    if (window->widget.data() == focus) {
      return handle;
    }
  }
  return NULLHANDLE;
}
