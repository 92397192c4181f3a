// The sound of the built compiler, with ALSA's "default" device writing the
// samples it gets into a file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "sound_samples.h"

namespace varnel::e2e {
namespace {

// A 16-bit mono WAV of 8 kHz holding the given samples.
std::string TinyWav(const std::vector<std::int16_t>& samples) {
  // Lowest byte first, as RIFF stores its numbers: le(8000, 4) gives the bytes 40 1F 00 00.
  const auto le = [](std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
  };
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
  // The RIFF size does not count the 8 bytes up to and including itself, so it is the other 36
  // header bytes plus the samples: six samples are 12 bytes and give 48. The byte rate is 8000
  // samples of 2 bytes, 16000.
  std::string wav = "RIFF" + le(36 + data_size, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
                    le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(data_size, 4);
  // A negative sample goes out as its two's complement: -1000 is 0xFC18, written as 18 FC.
  for (const std::int16_t sample : samples) wav += le(static_cast<std::uint16_t>(sample), 2);
  return wav;
}

TEST(CompilerSound, PlaysSuccessWavOnlyAfterSuccess) {
  if (UnderWine()) GTEST_SKIP() << "the Windows build plays through its own sound call";
  const std::string shipped = SixteenBitSamples(VARNEL_SOURCE_DIR "/assets/success.wav");
  ASSERT_FALSE(shipped.empty());
  const std::string own_wav = TinyWav({0, 1000, -1000, 32767, -32768, 5});
  const struct {
    const char* name;
    std::string declarations, wav_in_working_directory;
    int status;
    bool played;
  } cases[] = {
      {"shipped sound beside the program", "X = v1", "", 0, true},
      {"the working directory's sound first", "X = v1", own_wav, 0, true},
      {"no sound after a failure", "X = ", own_wav, 1, false},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.Write("src/quest.txt", c.declarations);
    box.Write("src/quest.erm", "!!VR$X$:S1;");
    if (!c.wav_in_working_directory.empty()) box.Write("src/success.wav", c.wav_in_working_directory);
    const std::filesystem::path capture = box.root() / "sound.raw";
    // This changes the test's own environment, so it must come before the compiler starts and live
    // until the run is over.
    const AlsaConfig alsa("file.conf", capture.string());
    const Outcome outcome = RunCompiler(box.src(), {"quest.erm"});
    EXPECT_EQ(c.status, outcome.status) << c.name;
    EXPECT_EQ(c.played, std::filesystem::exists(capture)) << c.name;
    if (!c.played) continue;
    EXPECT_EQ("!!VRv1:S1;", box.Read("quest.erm")) << c.name;
    // The 44 bytes cut off are the header TinyWav writes; the capture holds samples alone.
    const std::string expected = c.wav_in_working_directory.empty() ? shipped : c.wav_in_working_directory.substr(44);
    // Compared inside EXPECT_TRUE, so that a mismatch does not print the binary samples.
    EXPECT_TRUE(expected == ReadFile(capture)) << c.name;
  }
}

}  // namespace
}  // namespace varnel::e2e
