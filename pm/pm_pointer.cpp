// The mouse pointer: the arrow, or the busy pointer over every window of the program.
#include <QApplication>
#include <QCursor>

#include "pm/pm_internal.h"

namespace {

HPOINTER current_pointer = SPTR_ARROW;

}  // namespace

HPOINTER WinQuerySysPointer(HWND /*hwndDesktop*/, LONG lId, BOOL /*fCopy*/) {
  switch (lId) {
    case SPTR_ARROW:
    case SPTR_TEXT:
    case SPTR_WAIT:
      return static_cast<HPOINTER>(lId);
    default:
      return NULLHANDLE;
  }
}

BOOL WinSetPointer(HWND /*hwndDesktop*/, HPOINTER hptrNew) {
  if (hptrNew == NULLHANDLE || hptrNew > SPTR_WAIT) {
    return FALSE;
  }
  if (hptrNew == current_pointer) {
    return TRUE;
  }
  if (QGuiApplication::instance() != nullptr) {
    if (current_pointer != SPTR_ARROW) {
      QApplication::restoreOverrideCursor();
    }
    if (hptrNew == SPTR_WAIT) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (hptrNew == SPTR_TEXT) {
      QApplication::setOverrideCursor(Qt::IBeamCursor);
    }
  }
  current_pointer = hptrNew;
  return TRUE;
}

HPOINTER WinQueryPointer(HWND /*hwndDesktop*/) {
  return current_pointer;
}
