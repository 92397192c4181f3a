// The sound on Linux: libsndfile reads the file, ALSA's "default" device
// plays it. The playing runs under a watchdog, so a stalled device or sound
// server costs at most the sound's length and a margin. Both libraries are
// opened with dlopen when a sound is made ready; their headers give the
// types.
//
// Getting ready runs on a thread of its own, in this order: ALSA is loaded
// and the device opened once, to learn whether anything can play; only then
// libsndfile (with its codec libraries) is loaded and the file opened. So a
// machine without a device pays for ALSA alone and starts no process, and a
// caller with its own waiting to do meanwhile (the flush of the output) pays
// for nothing. The device is opened again in the watchdog's child, which
// plays: a sound server's connection does not survive a fork.
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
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
void PlayInChild(const Alsa& alsa, const Sndfile& sndfile, SNDFILE* file, const SF_INFO& info) {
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

using Clock = std::chrono::steady_clock;

}  // namespace

// What getting ready found, shared with the thread that does it: a thread
// left behind by a stalled device keeps it alive until it ends.
struct WavSound::Preparation {
  enum class Found {
    Nothing,  // no library, or no device: nothing can play
    NoSound,  // the file is missing, unreadable, empty or not a sound
    Ready,    // the device opened and the file is open
  };

  Preparation(std::string path_, const SoundLibraries& libraries_) : path(std::move(path_)), libraries(libraries_) {}
  ~Preparation() { Release(); }
  Preparation(const Preparation&) = delete;
  Preparation& operator=(const Preparation&) = delete;

  // Fills in what follows; ask_device false leaves the device to the child.
  void Run(bool ask_device) {
    alsa_library.emplace(libraries.alsa);
    if (!alsa.Load(*alsa_library)) return;
    alsa.lib_error_set_handler(IgnoreAlsaError);
    if (ask_device) {
      asked_device = true;
      snd_pcm_t* pcm = nullptr;
      if (alsa.pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return;
      alsa.pcm_close(pcm);
    }
    sndfile_library.emplace(libraries.sndfile);
    if (!sndfile.Load(*sndfile_library)) return;
    found = Found::NoSound;
    file = sndfile.open(path.c_str(), SFM_READ, &info);
    if (file != nullptr && info.frames > 0 && info.samplerate > 0 && info.channels > 0) found = Found::Ready;
  }

  // Closes the file and unloads both libraries. Where nothing can play,
  // the thread does this as soon as it knows, so the caller, which waits
  // for it only after its flush, finds nothing left to undo.
  void Release() {
    if (file != nullptr) sndfile.close(file);
    file = nullptr;
    if (asked_device) alsa.config_update_free_global();  // so that leak checkers see a clean exit
    asked_device = false;
    sndfile_library.reset();
    alsa_library.reset();
  }

  const std::string path;
  const SoundLibraries libraries;
  std::optional<Library> alsa_library;
  std::optional<Library> sndfile_library;
  Alsa alsa{};
  Sndfile sndfile{};
  bool asked_device = false;
  SNDFILE* file = nullptr;
  SF_INFO info{};
  Found found = Found::Nothing;

  std::mutex mutex;
  std::condition_variable finished_cv;
  bool finished = false;  // under the mutex
};

WavSound::WavSound(const std::string& path, const SoundLibraries& libraries)
    : preparation_(std::make_shared<Preparation>(path, libraries)) {
  // The thread starts with every signal blocked, so the interrupts stay with
  // the caller.
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  try {
    thread_ = std::thread([preparation = preparation_] {
      preparation->Run(true);
      if (preparation->found != Preparation::Found::Ready) preparation->Release();
      const std::lock_guard lock(preparation->mutex);
      preparation->finished = true;
      preparation->finished_cv.notify_all();
    });
  } catch (const std::system_error&) {
    // No thread to be had: what cannot stall is done here, and the device is
    // left to the watchdog's child.
    preparation_->Run(false);
    preparation_->finished = true;
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

WavSound::~WavSound() { Settle(Clock::now() + kMargin); }

bool WavSound::Settle(Clock::time_point deadline) {
  std::unique_lock lock(preparation_->mutex);
  // No thread, or one already left behind: no more waiting.
  if (!thread_.joinable()) return preparation_->finished;
  const bool finished = preparation_->finished_cv.wait_until(lock, deadline, [this] { return preparation_->finished; });
  lock.unlock();
  // A device that has not answered by the deadline is left to its thread,
  // which still holds what it needs.
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();
  }
  return finished;
}

SoundOutcome WavSound::Play() {
  const Clock::time_point start = Clock::now();
  if (!Settle(start + kMargin)) return SoundOutcome::CutOff;
  Preparation& ready = *preparation_;
  switch (ready.found) {
    case Preparation::Found::Nothing: return SoundOutcome::Ended;
    case Preparation::Found::NoSound: return SoundOutcome::NoSound;
    case Preparation::Found::Ready: break;
  }
  // The sound and the margin from the start of this call: the wait for the
  // device above is part of it. A day bounds the conversion of a nonsensical
  // length.
  const std::chrono::duration<double> length(
      std::min(static_cast<double>(ready.info.frames) / ready.info.samplerate, 86400.0));
  const auto limit = std::chrono::ceil<std::chrono::milliseconds>(length) + kMargin -
                     std::chrono::ceil<std::chrono::milliseconds>(Clock::now() - start);
  const WatchdogOutcome outcome =
      RunWithTimeLimit([&] { PlayInChild(ready.alsa, ready.sndfile, ready.file, ready.info); }, limit);
  ready.sndfile.close(ready.file);
  ready.file = nullptr;
  ready.found = Preparation::Found::Nothing;  // played once
  switch (outcome) {
    case WatchdogOutcome::Finished: return SoundOutcome::Ended;
    case WatchdogOutcome::Stopped: return SoundOutcome::CutOff;
    case WatchdogOutcome::NotStarted: break;
  }
  return SoundOutcome::NoSound;
}

SoundOutcome PlayWavFile(const std::string& path, const SoundLibraries& libraries) {
  return WavSound(path, libraries).Play();
}

}  // namespace varnel
