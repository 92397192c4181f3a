// Synchronous playback of a WAV file on the default sound device.
#pragma once

#include <string>

namespace varnel {

enum class SoundOutcome {
  NoSound,  // the file is missing, unreadable, empty or not a sound
  Ended,    // played to its end, or ended early for want of a device or of the sound libraries
  CutOff,   // the device did not finish in time and was dropped
};

// The shared libraries the sound is played with. They are loaded only when a
// sound is played, so that a run without one does not load them and the
// codec libraries they pull in.
struct SoundLibraries {
  const char* alsa = "libasound.so.2";
  const char* sndfile = "libsndfile.so.1";
};

// Returns when the sound has been played, at once when there is no device,
// a library is missing or the file cannot be read, and at the latest a short
// margin after the sound's length. Never prints anything.
SoundOutcome PlayWavFile(const std::string& path, const SoundLibraries& libraries = {});

}  // namespace varnel
