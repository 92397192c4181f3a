// The POSIX side of the platform: files through open/read/rename, the
// message on standard error as UTF-8, the sound through ALSA.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/files-posix.h"
#include "platform/platform.h"
#include "platform/signals-posix.h"
#include "platform/sound.h"
#include "text/terminal_text.h"

namespace varnel {

namespace {

// A standard descriptor the caller left closed is opened on /dev/null, so no
// file of the run takes its number and nothing meant for the terminal (a
// message, a library's complaint) is written into a file.
void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) close(null);  // opens take the lowest free number
  }
}

class PosixPlatform final : public PosixFilesPlatform {
 public:
  PosixPlatform(int argc, char** argv) {
    KeepStandardDescriptorsOpen();
    PrepareSignals();
    for (int i = 1; i < argc && argv[i] != nullptr && argv[i][0] != '\0'; ++i) arguments_.emplace_back(argv[i]);
  }

  std::vector<NativePath> Arguments() override { return arguments_; }

  void ShowMessage(const Message& message) override {
    const std::string text = MessageForTerminal(message);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }

  // The libraries and the device are seen to on a thread while the output
  // is flushed.
  void PrepareSound(const std::string& name) override {
    sound_.reset();
    sound_name_ = name;
    for (const std::string& path : SoundCandidates(name)) {
      if (PosixFileExists(path)) {
        sound_ = std::make_unique<WavSound>(path);
        return;
      }
    }
  }

  void PlaySound(const std::string& name) override {
    if (sound_name_ != name) PrepareSound(name);
    sound_name_.clear();
    if (const std::unique_ptr<WavSound> sound = std::move(sound_)) sound->Play();
  }

 private:
  // The working directory, then the program's own folder, then the data folder.
  std::vector<std::string> SoundCandidates(const std::string& name) const {
    std::vector<std::string> candidates{name};
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
      std::string dir(self, static_cast<std::size_t>(length));
      dir.resize(dir.rfind('/') + 1);
      candidates.push_back(dir + name);
    }
#ifdef VARNEL_DATA_DIR
    candidates.push_back(std::string(VARNEL_DATA_DIR) + "/" + name);
#endif
    return candidates;
  }

  std::vector<NativePath> arguments_;
  std::string sound_name_;  // the sound made ready, if any
  std::unique_ptr<WavSound> sound_;
};

}  // namespace

std::unique_ptr<Platform> MakeSystemPlatform(int argc, char** argv) {
  return std::make_unique<PosixPlatform>(argc, argv);
}

}  // namespace varnel
