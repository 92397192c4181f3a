// The samples of a sound file as the player hands them to the device, and
// ALSA configurations of our own for the tests (tests/alsa).
#pragma once

#include <string>

namespace varnel {

// 16-bit interleaved samples in the machine's byte order, as bytes; empty
// when the file cannot be read.
std::string SixteenBitSamples(const std::string& path);

// Points ALSA at tests/alsa/<name> while it lives. file.conf writes the
// samples into `capture` (a file, a FIFO or "|command").
class AlsaConfig {
 public:
  explicit AlsaConfig(const std::string& name, const std::string& capture = "/dev/null");
  ~AlsaConfig();
  AlsaConfig(const AlsaConfig&) = delete;
  AlsaConfig& operator=(const AlsaConfig&) = delete;

 private:
  std::string old_config_;
};

}  // namespace varnel
