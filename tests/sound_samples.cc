/*
 * Decodes a sound file through libsndfile for comparison with captured samples, and steers ALSA
 * through environment variables. Those belong to the whole process, so an AlsaConfig must outlive
 * the playing it is meant for.
 */
#include "sound_samples.h"

#include <sndfile.h>

#include <cstdlib>
#include <vector>

namespace varnel {

std::string SixteenBitSamples(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return "";
  // A frame holds one sample per channel: 100 stereo frames need 200 shorts.
  std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
  const sf_count_t frames = sf_readf_short(file, samples.data(), info.frames);
  sf_close(file);
  samples.resize(static_cast<std::size_t>(frames * info.channels));
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(short));
}

AlsaConfig::AlsaConfig(const std::string& name, const std::string& capture) {
  if (const char* old = std::getenv("ALSA_CONFIG_PATH")) old_config_ = old;
  setenv("ALSA_CONFIG_PATH", (VARNEL_ALSA_CONFIGS "/" + name).c_str(), 1);
  setenv("VARNEL_SOUND_CAPTURE", capture.c_str(), 1);
}

AlsaConfig::~AlsaConfig() {
  // Empty stands for a variable that was not set before.
  if (old_config_.empty()) {
    unsetenv("ALSA_CONFIG_PATH");
  } else {
    setenv("ALSA_CONFIG_PATH", old_config_.c_str(), 1);
  }
  unsetenv("VARNEL_SOUND_CAPTURE");
}

}  // namespace varnel
