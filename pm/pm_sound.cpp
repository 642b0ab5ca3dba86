// Tones and alarms. A tone is played through ALSA's default device when there is one, and falls
// back to the system bell. Installed test hooks receive them instead.
#include <alsa/asoundlib.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "pm/pm_internal.h"

namespace pm {
namespace {

constexpr unsigned kRate = 44100;
constexpr ULONG kLowestFrequency = 37;
constexpr ULONG kHighestFrequency = 32767;
constexpr APIRET kErrorInvalidFrequency = 395;

// ALSA reports missing cards on stderr; a program without sound has nothing to say about it.
void QuietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
               const char* /*fmt*/, ...) {}

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const {
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
  }
};

std::vector<short> SineWave(ULONG frequency, ULONG duration) {
  const std::size_t frames = static_cast<std::size_t>(kRate) * duration / 1000;
  const std::size_t fade = std::min<std::size_t>(frames / 2, kRate / 200);  // 5 ms, no clicks
  std::vector<short> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    double gain = 0.3;
    if (i < fade) {
      gain *= static_cast<double>(i) / static_cast<double>(fade);
    } else if (frames - i < fade) {
      gain *= static_cast<double>(frames - i) / static_cast<double>(fade);
    }
    const double phase =
        2.0 * std::numbers::pi * static_cast<double>(frequency) * static_cast<double>(i) / kRate;
    samples[i] = static_cast<short>(std::lround(gain * 32767.0 * std::sin(phase)));
  }
  return samples;
}

}  // namespace

bool PlayTone(ULONG frequency, ULONG duration) {
  static const bool quiet = [] {
    snd_lib_error_set_handler(QuietAlsa);
    return true;
  }();
  (void)quiet;
  snd_pcm_t* raw = nullptr;
  // Non-blocking open: a busy or absent device must not hold the program up.
  if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    return false;
  }
  const std::unique_ptr<snd_pcm_t, PcmCloser> pcm(raw);
  if (snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                         100000) < 0) {
    return false;
  }
  const std::vector<short> samples = SineWave(frequency, duration);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(duration) +
                        std::chrono::milliseconds(500);
  std::size_t written = 0;
  while (written < samples.size()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    const snd_pcm_sframes_t n =
        snd_pcm_writei(pcm.get(), samples.data() + written, samples.size() - written);
    if (n == -EAGAIN) {
      snd_pcm_wait(pcm.get(), 50);
      continue;
    }
    if (n < 0) {
      if (snd_pcm_recover(pcm.get(), static_cast<int>(n), 1) < 0) {
        return false;
      }
      continue;
    }
    written += static_cast<std::size_t>(n);
  }
  // Let what was written play out: as long as the device said it still had to play, and never
  // past the deadline.
  snd_pcm_sframes_t pending = 0;
  if (snd_pcm_delay(pcm.get(), &pending) < 0 || pending <= 0) {
    return true;
  }
  const auto played_by =
      std::min(deadline, std::chrono::steady_clock::now() +
                             std::chrono::milliseconds(pending * 1000 / kRate + 30));
  while (std::chrono::steady_clock::now() < played_by) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm.get(), &delay) < 0 || delay <= 0) {
      break;
    }
    snd_pcm_wait(pcm.get(), 20);
    if (snd_pcm_avail_update(pcm.get()) < 0) {
      break;
    }
  }
  return true;
}

}  // namespace pm

APIRET DosBeep(ULONG ulFrequency, ULONG ulDuration) {
  pm::TestHooks* hooks = pm::InstalledTestHooks();
  if (hooks != nullptr) {
    hooks->Tone(ulFrequency, ulDuration);
  }
  if (ulFrequency < pm::kLowestFrequency || ulFrequency > pm::kHighestFrequency) {
    return pm::kErrorInvalidFrequency;
  }
  if (hooks != nullptr) {
    return 0;
  }
  if (!pm::PlayTone(ulFrequency, ulDuration) && QCoreApplication::instance() != nullptr) {
    QApplication::beep();
  }
  return 0;
}

BOOL WinAlarm(HWND /*hwndDesktop*/, ULONG rgfType) {
  if (pm::TestHooks* hooks = pm::InstalledTestHooks()) {
    hooks->Alarm(rgfType);
    return TRUE;
  }
  if (QCoreApplication::instance() == nullptr) {
    return TRUE;
  }
  ULONG frequency = 440;
  ULONG duration = 60;
  if (rgfType == WA_ERROR) {
    frequency = 880;
    duration = 150;
  } else if (rgfType == WA_WARNING) {
    frequency = 660;
    duration = 100;
  }
  if (!pm::PlayTone(frequency, duration)) {
    QApplication::beep();
  }
  return TRUE;
}
