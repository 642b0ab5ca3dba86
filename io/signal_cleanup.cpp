// Removing the temporary files of writes under way when a signal ends the program (see
// signal_cleanup.h). The handler only reads paths copied into fixed slots beforehand and calls
// only async-signal-safe functions.

#include "io/signal_cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

namespace pellucor {

// One temporary file that a signal removes: its path is copied here before the file gets its
// name, so that the handler only reads it.
struct CleanupSlot {
  std::atomic<bool> taken{false};
  std::atomic<bool> armed{false};
  char path[PATH_MAX] = {};
};
static_assert(std::atomic<bool>::is_always_lock_free);

namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kSignalCount = std::size(kCleanupSignals);
constexpr std::size_t kSlots = 8;  // writes under way at once whose files a signal removes

CleanupSlot g_slots[kSlots];
struct sigaction g_previous[kSignalCount];
bool g_installed[kSignalCount];
std::mutex g_install_mutex;
int g_users = 0;

// Removes every armed temporary file, gives the signal back what it did before and sends it
// again: by default the program ends of it as if nothing had been caught. Calls only
// async-signal-safe functions.
extern "C" void RemoveTemporariesOnSignal(int signal_number) {
  const int saved_errno = errno;
  for (CleanupSlot& slot : g_slots) {
    if (slot.armed.load()) {
      ::unlink(slot.path);
    }
  }
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (kCleanupSignals[i] == signal_number) {
      ::sigaction(signal_number, &g_previous[i], nullptr);
    }
  }
  ::raise(signal_number);  // blocked until this handler returns
  errno = saved_errno;
}

}  // namespace

BlockedSignals::BlockedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kCleanupSignals) {
    sigaddset(&set, signal_number);
  }
  ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

BlockedSignals::~BlockedSignals() {
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

SignalCleanup::SignalCleanup() {
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (!g_slots[i].taken.exchange(true)) {
      slot_ = &g_slots[i];
      break;
    }
  }
  const std::lock_guard<std::mutex> lock(g_install_mutex);
  if (g_users++ > 0) {
    return;
  }
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    g_installed[i] = false;
    if (::sigaction(kCleanupSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    g_previous[i] = current;
    struct sigaction cleanup {};
    cleanup.sa_handler = RemoveTemporariesOnSignal;
    sigemptyset(&cleanup.sa_mask);
    for (const int signal_number : kCleanupSignals) {
      sigaddset(&cleanup.sa_mask, signal_number);
    }
    cleanup.sa_flags = SA_RESTART;
    g_installed[i] = ::sigaction(kCleanupSignals[i], &cleanup, nullptr) == 0;
  }
}

SignalCleanup::~SignalCleanup() {
  Disarm();
  {
    const std::lock_guard<std::mutex> lock(g_install_mutex);
    if (--g_users == 0) {
      for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (g_installed[i]) {
          ::sigaction(kCleanupSignals[i], &g_previous[i], nullptr);
          g_installed[i] = false;
        }
      }
    }
  }
  if (slot_ != nullptr) {
    slot_->taken.store(false);
  }
}

void SignalCleanup::Arm(const std::string& path) {
  if (slot_ == nullptr || path.size() >= sizeof slot_->path) {
    return;  // too many writes at once, or a path too long to open: not removed on a signal
  }
  std::memcpy(slot_->path, path.c_str(), path.size() + 1);
  slot_->armed.store(true);
}

void SignalCleanup::Disarm() {
  if (slot_ != nullptr) {
    slot_->armed.store(false);
  }
}

}  // namespace pellucor
