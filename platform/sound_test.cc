// PlayWavFile against ALSA configurations of our own (tests/alsa): no
// device, a device that writes the samples into a file, a stalled one.
#include "platform/sound.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sound_samples.h"
#include "temporary_folder.h"

namespace varnel {
namespace {

class Sound : public testing::Test {
 protected:
  std::string Path(const char* name) const { return (dir_.root() / name).string(); }

  // A sound of `seconds` with a distinct tone in each channel.
  std::string MakeWav(const char* name, int format, int channels, int rate, double seconds) const {
    SF_INFO info{};
    info.format = SF_FORMAT_WAV | format;
    info.channels = channels;
    info.samplerate = rate;
    const std::string path = Path(name);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(nullptr, file) << sf_strerror(nullptr);
    const int frames = static_cast<int>(rate * seconds);
    std::vector<double> samples;
    for (int i = 0; i < frames; ++i) {
      for (int c = 0; c < channels; ++c) samples.push_back(0.5 * std::sin(i * (c + 1) * 0.05));
    }
    sf_writef_double(file, samples.data(), frames);
    sf_close(file);
    return path;
  }

  std::string Read(const char* name) const { return dir_.Read(name); }

 private:
  TemporaryFolder dir_{"varnel-sound"};
};

TEST_F(Sound, PlaysEveryKindOfWavWhole) {
  const struct {
    const char* name;
    int format, channels, rate;
  } cases[] = {
      {"pcm16-mono.wav", SF_FORMAT_PCM_16, 1, 22050},
      {"pcm24-stereo.wav", SF_FORMAT_PCM_24, 2, 44100},
      {"float-stereo.wav", SF_FORMAT_FLOAT, 2, 48000},
      {"u8-mono.wav", SF_FORMAT_PCM_U8, 1, 8000},
  };
  for (const auto& c : cases) {
    // A quarter second is more than one chunk of the player.
    const std::string wav = MakeWav(c.name, c.format, c.channels, c.rate, 0.25);
    const AlsaConfig alsa("file.conf", Path("capture.raw"));
    EXPECT_EQ(SoundOutcome::Ended, PlayWavFile(wav)) << c.name;
    const std::string samples = SixteenBitSamples(wav);
    EXPECT_EQ(static_cast<std::size_t>(c.rate / 4 * c.channels * 2), samples.size()) << c.name;
    EXPECT_TRUE(samples == Read("capture.raw")) << c.name;
  }
}

TEST_F(Sound, PlaysNothingWithoutASound) {
  std::ofstream(Path("text.wav")) << "not a sound\n";
  const std::string empty = MakeWav("empty.wav", SF_FORMAT_PCM_16, 1, 22050, 0);
  const AlsaConfig alsa("file.conf", Path("capture.raw"));
  for (const std::string& path : {Path("missing.wav"), Path("text.wav"), empty}) {
    EXPECT_EQ(SoundOutcome::NoSound, PlayWavFile(path)) << path;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("capture.raw")));
}

int forks = 0;

TEST_F(Sound, EndsAtOnceWithoutADevice) {
  // The device is asked first: without one, the file is not looked at and no
  // process is started.
  pthread_atfork([] { ++forks; }, nullptr, nullptr);
  const std::string wav = MakeWav("one.wav", SF_FORMAT_PCM_16, 1, 22050, 1.0);
  const AlsaConfig alsa("no-device.conf");
  EXPECT_EQ(SoundOutcome::Ended, PlayWavFile(wav));
  EXPECT_EQ(SoundOutcome::Ended, PlayWavFile(Path("missing.wav")));
  // Nor is anything left loaded for the end of the run to unload.
  WavSound sound(wav);
  EXPECT_EQ(SoundOutcome::Ended, sound.Play());
  EXPECT_EQ(nullptr, dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD));
  EXPECT_EQ(0, forks);
}

TEST_F(Sound, GetsReadyBeforeItIsPlayed) {
  const std::string wav = MakeWav("one.wav", SF_FORMAT_PCM_16, 2, 44100, 0.25);
  const AlsaConfig alsa("file.conf", Path("capture.raw"));
  // Made ready and dropped: nothing is played.
  { const WavSound dropped(wav); }
  EXPECT_FALSE(std::filesystem::exists(Path("capture.raw")));
  // Played well after it was ready: whole, once.
  WavSound sound(wav);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(SoundOutcome::Ended, sound.Play());
  EXPECT_TRUE(SixteenBitSamples(wav) == Read("capture.raw"));
  std::filesystem::remove(Path("capture.raw"));
  EXPECT_EQ(SoundOutcome::Ended, sound.Play());
  EXPECT_FALSE(std::filesystem::exists(Path("capture.raw")));
}

TEST_F(Sound, EndsAtOnceWithoutTheLibraries) {
  // This program links libsndfile itself: a lookup that fell back on the
  // whole program would still find it and play.
  const std::string wav = MakeWav("one.wav", SF_FORMAT_PCM_16, 1, 22050, 0.25);
  const AlsaConfig alsa("file.conf", Path("capture.raw"));
  const SoundLibraries cases[] = {
      {.alsa = "libvarnel-no-such-library.so", .sndfile = "libsndfile.so.1"},
      {.alsa = "libasound.so.2", .sndfile = "libvarnel-no-such-library.so"},
  };
  for (const SoundLibraries& libraries : cases) {
    EXPECT_EQ(SoundOutcome::Ended, PlayWavFile(wav, libraries)) << libraries.alsa << " " << libraries.sndfile;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("capture.raw")));
}

TEST_F(Sound, WaitsForASlowDevice) {
  // More than a pipe holds, taken by a reader that starts late: the call
  // returns only once the reader has had every sample.
  const std::string wav = MakeWav("one.wav", SF_FORMAT_PCM_16, 2, 48000, 1.0);
  const AlsaConfig alsa("file.conf", "|sleep 0.3; cat > " + Path("capture.raw"));
  EXPECT_EQ(SoundOutcome::Ended, PlayWavFile(wav));
  EXPECT_TRUE(SixteenBitSamples(wav) == Read("capture.raw"));
}

TEST_F(Sound, DropsAStalledDevice) {
  // A FIFO nobody reads: the device opens, then never takes a sample.
  ASSERT_EQ(0, mkfifo(Path("stalled").c_str(), 0600));
  const std::string wav = MakeWav("short.wav", SF_FORMAT_PCM_16, 1, 22050, 0.1);
  const AlsaConfig alsa("file.conf", Path("stalled"));
  EXPECT_EQ(SoundOutcome::CutOff, PlayWavFile(wav));
}

TEST_F(Sound, DropsADeviceThatNeverOpens) {
  // A sound server that takes the connection and never answers: the open of
  // the device hangs, and the call still returns.
  const std::string socket_path = Path("server");
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_LE(0, server);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(0, bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, listen(server, 4));
  const std::string wav = MakeWav("short.wav", SF_FORMAT_PCM_16, 1, 22050, 0.1);
  {
    const AlsaConfig alsa("silent-server.conf", socket_path);
    EXPECT_EQ(SoundOutcome::CutOff, PlayWavFile(wav));
  }
  close(server);  // the open fails at last, and its thread ends
}

}  // namespace
}  // namespace varnel
