// The sound on Linux: libsndfile reads the file, ALSA's "default" device
// plays it. The playing runs under a watchdog, so a stalled device or sound
// server costs at most the sound's length and a margin. Both libraries are
// opened with dlopen when a sound is played; their headers give the types.
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/sound.h"
#include "platform/watchdog-posix.h"

namespace varnel {

namespace {

// Opening the device or reaching a sound server, and the device's latency.
constexpr std::chrono::milliseconds kMargin{2000};
constexpr unsigned kLatencyMicroseconds = 100000;
constexpr sf_count_t kChunkFrames = 4096;

// A shared library, open for the length of one sound.
class Library {
 public:
  explicit Library(const char* name) : handle_(dlopen(name, RTLD_LAZY | RTLD_LOCAL)) {}
  ~Library() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // False when the library or the function is missing. A null handle would
  // make dlsym search the whole program instead.
  template <typename Function>
  bool Find(const char* name, Function*& function) const {
    function = handle_ == nullptr ? nullptr : reinterpret_cast<Function*>(dlsym(handle_, name));
    return function != nullptr;
  }

 private:
  void* handle_;
};

struct Sndfile {
  decltype(&sf_open) open;
  decltype(&sf_readf_short) readf_short;
  decltype(&sf_close) close;

  bool Load(const Library& library) {
    return library.Find("sf_open", open) && library.Find("sf_readf_short", readf_short) &&
           library.Find("sf_close", close);
  }
};

struct Alsa {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler;
  decltype(&snd_pcm_open) pcm_open;
  decltype(&snd_pcm_set_params) pcm_set_params;
  decltype(&snd_pcm_writei) pcm_writei;
  decltype(&snd_pcm_recover) pcm_recover;
  decltype(&snd_pcm_drain) pcm_drain;
  decltype(&snd_pcm_close) pcm_close;
  decltype(&snd_config_update_free_global) config_update_free_global;

  bool Load(const Library& library) {
    return library.Find("snd_lib_error_set_handler", lib_error_set_handler) && library.Find("snd_pcm_open", pcm_open) &&
           library.Find("snd_pcm_set_params", pcm_set_params) && library.Find("snd_pcm_writei", pcm_writei) &&
           library.Find("snd_pcm_recover", pcm_recover) && library.Find("snd_pcm_drain", pcm_drain) &&
           library.Find("snd_pcm_close", pcm_close) &&
           library.Find("snd_config_update_free_global", config_update_free_global);
  }
};

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

bool WriteFrames(const Alsa& alsa, snd_pcm_t* pcm, const short* samples, sf_count_t frames, int channels) {
  while (frames > 0) {
    const snd_pcm_sframes_t written = alsa.pcm_writei(pcm, samples, static_cast<snd_pcm_uframes_t>(frames));
    if (written < 0) {
      // An underrun or a suspend is recovered from; anything else ends the sound.
      if (alsa.pcm_recover(pcm, static_cast<int>(written), 1) < 0) return false;
      continue;
    }
    samples += written * channels;
    frames -= written;
  }
  return true;
}

// Runs in the watchdog's child.
void Play(const Alsa& alsa, const Sndfile& sndfile, SNDFILE* file, const SF_INFO& info) {
  alsa.lib_error_set_handler(IgnoreAlsaError);
  snd_pcm_t* pcm = nullptr;
  if (alsa.pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
    alsa.config_update_free_global();
    return;
  }
  // 16-bit samples in the machine's order; the device's plug layer converts
  // rate, channels and format where it must.
  if (alsa.pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(info.channels),
                          static_cast<unsigned>(info.samplerate), 1, kLatencyMicroseconds) == 0) {
    std::vector<short> chunk(static_cast<std::size_t>(kChunkFrames * info.channels));
    bool playing = true;
    while (playing) {
      const sf_count_t frames = sndfile.readf_short(file, chunk.data(), kChunkFrames);
      playing = frames > 0 && WriteFrames(alsa, pcm, chunk.data(), frames, info.channels);
    }
    alsa.pcm_drain(pcm);  // returns when the last sample has been played
  }
  alsa.pcm_close(pcm);
  alsa.config_update_free_global();  // so that leak checkers see a clean exit
}

}  // namespace

SoundOutcome PlayWavFile(const std::string& path, const SoundLibraries& libraries) {
  // Without either library there is no way to play: as if there were no device.
  const Library sndfile_library(libraries.sndfile);
  const Library alsa_library(libraries.alsa);
  Sndfile sndfile{};
  Alsa alsa{};
  if (!sndfile.Load(sndfile_library) || !alsa.Load(alsa_library)) return SoundOutcome::Ended;

  SF_INFO info{};
  SNDFILE* file = sndfile.open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return SoundOutcome::NoSound;
  WatchdogOutcome outcome = WatchdogOutcome::NotStarted;
  if (info.frames > 0 && info.samplerate > 0 && info.channels > 0) {
    // A day bounds the conversion of a nonsensical length.
    const std::chrono::duration<double> length(std::min(static_cast<double>(info.frames) / info.samplerate, 86400.0));
    outcome = RunWithTimeLimit([&] { Play(alsa, sndfile, file, info); },
                               std::chrono::ceil<std::chrono::milliseconds>(length) + kMargin);
  }
  sndfile.close(file);
  switch (outcome) {
    case WatchdogOutcome::Finished: return SoundOutcome::Ended;
    case WatchdogOutcome::Stopped: return SoundOutcome::CutOff;
    case WatchdogOutcome::NotStarted: break;
  }
  return SoundOutcome::NoSound;
}

}  // namespace varnel
