// Synchronous playback of a WAV file on the default sound device.
#pragma once

#include <string>

namespace varnel {

enum class SoundOutcome {
  NoSound,  // the file is missing, unreadable, empty or not a sound
  Ended,    // played to its end, or ended early for want of a device
  CutOff,   // the device did not finish in time and was dropped
};

// Returns when the sound has been played, at once when there is no device
// or the file cannot be read, and at the latest a short margin after the
// sound's length. Never prints anything.
SoundOutcome PlayWavFile(const std::string& path);

}  // namespace varnel
