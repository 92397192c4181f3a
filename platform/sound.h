// Synchronous playback of a WAV file on the default sound device.
#pragma once

#include <string>

namespace varnel {

// Returns when the sound has been played, or at once when there is no
// device or the file cannot be read. Never prints anything.
void PlayWavFile(const std::string& path);

}  // namespace varnel
