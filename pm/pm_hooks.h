// The seam between the windowing layer and a test harness.
//
// The layer never fills it itself. A harness (the testing library, pm/pm_test.cpp) installs an
// implementation; from then on the harness answers modal windows, runs its actions when the
// message loop would wait, decides which calls fail as the platform's would, and receives what the
// layer shows and sounds instead of the sound device. With nothing installed the layer behaves the
// same on every Qt platform plugin: a modal window waits for its user and a tone is played.
#pragma once

#include <string_view>

#include "pm/pm.h"

namespace pm {

enum class ModalKind { kMessageBox, kDialog, kFileDialog };

class TestHooks {
 public:
  TestHooks(const TestHooks&) = delete;
  TestHooks& operator=(const TestHooks&) = delete;
  virtual ~TestHooks() = default;

  // True when this call of the named layer function ("WinInitialize", "WinCreateWindow", ...) is
  // to fail the way the platform call would.
  virtual bool FailCall(std::string_view function) = 0;

  // A modal window is up and shown; its nested loop runs until it is dismissed or destroyed.
  virtual void ModalStarted(HWND modal, ModalKind kind) = 0;
  // Its loop has ended (the window is about to be destroyed).
  virtual void ModalEnded(HWND modal) = 0;

  // WinGetMsg found nothing waiting: true when the harness ran something (the loop then looks for
  // messages again), false to wait for events as usual.
  virtual bool RunIdleAction() = 0;

  // What the layer showed and sounded. Tones and alarms given here are not sounded.
  virtual void MessageBoxShown(HWND parent, HWND owner, std::string_view text,
                               std::string_view caption, ULONG id, ULONG style) = 0;
  virtual void Tone(ULONG frequency, ULONG duration) = 0;
  virtual void Alarm(ULONG type) = 0;

 protected:
  TestHooks() = default;
};

// Installs hooks (null takes them out again). The layer does not own them; they must outlive their
// installation.
void InstallTestHooks(TestHooks* hooks);
// The installed hooks; null in the program.
TestHooks* InstalledTestHooks();

// True when installed hooks make this call of the named function fail.
bool InjectedFailure(std::string_view function);

}  // namespace pm
