// The Win32 side of the platform: the raw command line split by our own
// rule, files through the Win32 file functions, the message in a message
// box, the sound through PlaySoundA.
// windows.h comes first: the other Windows headers build on it.
#include <windows.h>

#include <mmsystem.h>

// The headers map these names to their -A/-W forms; ours are plain methods.
#undef PlaySound

#include "platform/files-win32.h"
#include "platform/platform.h"
#include "text/command_line.h"

namespace varnel {

namespace {

constexpr wchar_t kCaption[] = L"Varnel 2B  version 1.0";

class Win32Platform final : public Platform {
 public:
  Win32Platform() : arguments_(CommandLineArguments(GetCommandLineA())) {}

  PathStyle Style() const override { return PathStyle::Windows; }
  std::vector<std::string> Arguments() override { return arguments_; }
  bool FileExists(const std::string& path) override { return Win32FileExists(path); }
  LoadStatus LoadFile(const std::string& path, LoadedFile& file) override { return Win32LoadFile(path, file); }
  bool SameFile(const std::string& a, const std::string& b) override { return Win32SameFile(a, b); }
  std::unique_ptr<ReplacementFile> BeginReplacement(const std::string& path) override {
    return Win32BeginReplacement(path);
  }

  // Wide, so the Russian text reads right whatever the system's code page.
  void ShowMessage(const Message& message) override {
    const std::wstring text = MessageForBox(message, CP_ACP);
    MessageBoxW(nullptr, text.c_str(), kCaption, MB_OK);
  }

  void PlaySound(const std::string& name) override { PlaySoundA(name.c_str(), nullptr, 0); }

 private:
  std::vector<std::string> arguments_;
};

}  // namespace

// The C runtime's argv follows other quoting rules; the raw line is ours.
std::unique_ptr<Platform> MakeSystemPlatform(int /*argc*/, char** /*argv*/) {
  return std::make_unique<Win32Platform>();
}

}  // namespace varnel
