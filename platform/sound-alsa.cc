// The sound on Linux: libsndfile reads the file, ALSA's "default" device
// plays it. The playing runs under a watchdog, so a stalled device or sound
// server costs at most the sound's length and a margin.
#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/posix_watchdog.h"
#include "platform/sound.h"

namespace varnel {

namespace {

// Opening the device or reaching a sound server, and the device's latency.
constexpr std::chrono::milliseconds kMargin{2000};
constexpr unsigned kLatencyMicroseconds = 100000;
constexpr sf_count_t kChunkFrames = 4096;

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

bool WriteFrames(snd_pcm_t* pcm, const short* samples, sf_count_t frames, int channels) {
  while (frames > 0) {
    const snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples, static_cast<snd_pcm_uframes_t>(frames));
    if (written < 0) {
      // An underrun or a suspend is recovered from; anything else ends the sound.
      if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) return false;
      continue;
    }
    samples += written * channels;
    frames -= written;
  }
  return true;
}

// Runs in the watchdog's child.
void Play(SNDFILE* file, const SF_INFO& info) {
  snd_lib_error_set_handler(IgnoreAlsaError);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
    snd_config_update_free_global();
    return;
  }
  // 16-bit samples in the machine's order; the device's plug layer converts
  // rate, channels and format where it must.
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(info.channels),
                         static_cast<unsigned>(info.samplerate), 1, kLatencyMicroseconds) == 0) {
    std::vector<short> chunk(static_cast<std::size_t>(kChunkFrames * info.channels));
    bool playing = true;
    while (playing) {
      const sf_count_t frames = sf_readf_short(file, chunk.data(), kChunkFrames);
      playing = frames > 0 && WriteFrames(pcm, chunk.data(), frames, info.channels);
    }
    snd_pcm_drain(pcm);  // returns when the last sample has been played
  }
  snd_pcm_close(pcm);
  snd_config_update_free_global();  // so that leak checkers see a clean exit
}

}  // namespace

SoundOutcome PlayWavFile(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return SoundOutcome::NoSound;
  WatchdogOutcome outcome = WatchdogOutcome::NotStarted;
  if (info.frames > 0 && info.samplerate > 0 && info.channels > 0) {
    // A day bounds the conversion of a nonsensical length.
    const std::chrono::duration<double> length(
        std::min(static_cast<double>(info.frames) / info.samplerate, 86400.0));
    outcome = RunWithTimeLimit([&] { Play(file, info); },
                               std::chrono::ceil<std::chrono::milliseconds>(length) + kMargin);
  }
  sf_close(file);
  switch (outcome) {
    case WatchdogOutcome::Finished: return SoundOutcome::Ended;
    case WatchdogOutcome::Stopped: return SoundOutcome::CutOff;
    case WatchdogOutcome::NotStarted: break;
  }
  return SoundOutcome::NoSound;
}

}  // namespace varnel
