// Signal cleanup: SIGINT, SIGTERM and SIGHUP remove the temporary file of a write under way
// before they end the program, so that an interrupted run leaves no half-written file beside its
// target. The safe file writer (io/safe_file.h) arms its temporary file here while it has a name.
#pragma once

#include <signal.h>

#include <string>

namespace pellucor {

struct CleanupSlot;

// Keeps SIGINT, SIGTERM and SIGHUP from arriving in the current thread while a temporary file
// gets its name and is armed, so that no signal finds it named and not yet armed.
class BlockedSignals {
 public:
  BlockedSignals();
  ~BlockedSignals();
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t previous_;
};

// While it lives, SIGINT, SIGTERM and SIGHUP remove the temporary file armed in it (signals the
// program ignores stay ignored); the handlers that were there before come back when the last
// one ends. Up to 8 writes at once have their files removed; a path must fit in PATH_MAX.
class SignalCleanup {
 public:
  SignalCleanup();
  ~SignalCleanup();
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

  // From now on a signal removes path. Call with the signals blocked, before path is created.
  void Arm(const std::string& path);
  void Disarm();

 private:
  CleanupSlot* slot_ = nullptr;
};

}  // namespace pellucor
