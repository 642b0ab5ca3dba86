// Bringing the layer up and down: the anchor block, and the class table with the built-in
// control classes and the program's own classes. This is where the parts of the layer meet at
// start-up; nothing else in the layer refers to it.
#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "pm/pm_internal.h"
#include "pm/pm_keys.h"
#include "pm/pm_widgets.h"

namespace pm {
namespace {

// Nobody keeps the layer's state alive past the end of main but the layer itself.
std::unique_ptr<QApplication>& OwnedApplication() {
  static std::unique_ptr<QApplication> app;
  return app;
}

bool DisplayAvailable() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
         !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QWidget* NewClientWidget(Window& window, QWidget* container) {
  return new ClientWidget(window.hwnd, container);
}

// The controls every program may create by class name (WC_*).
void RegisterBuiltInClasses() {
  const struct {
    PCSZ name;
    WindowKind kind;
    PFNWP proc;
  } kBuiltIn[] = {
      {WC_LISTBOX, WindowKind::kListBox, ListBoxProc},
      {WC_BUTTON, WindowKind::kButton, ButtonProc},
      {WC_STATIC, WindowKind::kStatic, StaticProc},
      {WC_ENTRYFIELD, WindowKind::kEntryField, EntryFieldProc},
  };
  for (const auto& control : kBuiltIn) {
    RegisterWindowClass(control.name,
                        ClassInfo{control.kind, control.proc, 0, CreateControlWidget});
  }
}

}  // namespace
}  // namespace pm

using pm::Find;
using pm::State;
using pm::WindowKind;

HAB WinInitialize(ULONG /*flOptions*/) {
  pm::Layer& s = State();
  if (pm::InjectedFailure("WinInitialize")) {
    return NULLHANDLE;
  }
  if (s.hab != NULLHANDLE) {
    return s.hab;
  }
  if (QCoreApplication::instance() == nullptr) {
    if (!pm::DisplayAvailable()) {
      return NULLHANDLE;
    }
    static int argc = 1;
    static char name[] = "pellucor";
    static char* argv[] = {name, nullptr};
    pm::OwnedApplication() = std::make_unique<QApplication>(argc, argv);
    s.owns_app = true;
  }
  QApplication::setQuitOnLastWindowClosed(false);
  pm::InstallInputFilter();
  pm::RegisterBuiltInClasses();
  s.hab = pm::NewHandle();
  return s.hab;
}

BOOL WinTerminate(HAB hab) {
  pm::Layer& s = State();
  if (hab == NULLHANDLE || hab != s.hab) {
    return FALSE;
  }
  std::vector<HWND> top_level;
  for (auto& [handle, window] : s.windows) {
    if (Find(window->parent) == nullptr) {
      top_level.push_back(handle);
    }
  }
  for (HWND hwnd : top_level) {
    pm::DestroyTree(hwnd);
  }
  s.queue.clear();
  s.classes.clear();
  s.hmq = NULLHANDLE;
  s.hab = NULLHANDLE;
  pm::FreeFileNames();
  if (s.owns_app) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pm::OwnedApplication().reset();
    s.owns_app = false;
  }
  return TRUE;
}

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG /*cbWindowData*/) {
  pm::Layer& s = State();
  if (pm::InjectedFailure("WinRegisterClass")) {
    return FALSE;
  }
  if (hab == NULLHANDLE || hab != s.hab || pszClassName == nullptr || *pszClassName == '\0' ||
      *pszClassName == '#' || pfnWndProc == nullptr) {
    return FALSE;
  }
  pm::RegisterWindowClass(
      pszClassName, pm::ClassInfo{WindowKind::kClient, pfnWndProc, flStyle, pm::NewClientWidget});
  return TRUE;
}
