// Synchronous playback of a WAV file on the default sound device.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace varnel {

enum class SoundOutcome {
  NoSound,  // a device is there, but the file is missing, unreadable, empty or not a sound
  Ended,    // played to its end, or ended early for want of a device or of the sound libraries
  CutOff,   // the device did not answer or finish in time and was dropped
};

// The shared libraries the sound is played with. They are loaded only when a
// sound is played, so that a run without one does not load them and the
// codec libraries they pull in.
struct SoundLibraries {
  const char* alsa = "libasound.so.2";
  const char* sndfile = "libsndfile.so.1";
};

// A WAV sound made ready on a thread of its own from the moment it is
// made: ALSA loaded and the device asked first, then libsndfile and the
// file, only when a device opened. Never prints anything.
class WavSound {
 public:
  explicit WavSound(const std::string& path, const SoundLibraries& libraries = {});
  // Unplayed, it waits for getting ready no longer than the margin.
  ~WavSound();
  WavSound(const WavSound&) = delete;
  WavSound& operator=(const WavSound&) = delete;

  // Plays it once: returns when the sound has been played, at once when
  // there is no device, a library is missing or the file cannot be read, and
  // at the latest a short margin (two seconds) after the sound's length,
  // counted from this call, also when the device does not answer at all.
  SoundOutcome Play();

 private:
  struct Preparation;
  // Waits for getting ready until the deadline: false when it has not ended.
  bool Settle(std::chrono::steady_clock::time_point deadline);

  std::shared_ptr<Preparation> preparation_;
  std::thread thread_;
};

// Makes the sound ready and plays it: WavSound(path, libraries).Play().
SoundOutcome PlayWavFile(const std::string& path, const SoundLibraries& libraries = {});

}  // namespace varnel
