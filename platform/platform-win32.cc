// The Win32 side of the platform: the raw wide command line split by our own
// rule, files through the wide Win32 file functions, the message in a
// message box, the sound through PlaySoundW.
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

// UTF-16, as the process got it: the ANSI form would have put a look-alike
// in place of every character the code page lacks.
std::vector<NativePath> WideArguments() {
  std::vector<NativePath> arguments;
  for (std::wstring& argument : CommandLineArguments(std::wstring_view(GetCommandLineW()))) {
    arguments.emplace_back(std::move(argument));
  }
  return arguments;
}

class Win32Platform final : public Platform {
 public:
  Win32Platform() : arguments_(WideArguments()) {}

  PathStyle Style() const override { return PathStyle::Windows; }
  std::vector<NativePath> Arguments() override { return arguments_; }
  bool FileExists(const NativePath& path) override { return Win32FileExists(path); }
  LoadStatus LoadFile(const NativePath& path, LoadedFile& file) override { return Win32LoadFile(path, file); }
  bool SameFile(const NativePath& a, const NativePath& b) override { return Win32SameFile(a, b); }
  std::unique_ptr<ReplacementFile> BeginReplacement(const NativePath& path) override {
    return Win32BeginReplacement(path);
  }

  // Wide, so the Russian text and every character of a path read right
  // whatever the system's code page.
  void ShowMessage(const Message& message) override {
    const std::wstring text = MessageForBox(message);
    MessageBoxW(nullptr, text.c_str(), kCaption, MB_OK);
  }

  void PlaySound(const std::string& name) override {
    PlaySoundW(std::wstring(name.begin(), name.end()).c_str(), nullptr, 0);
  }

 private:
  std::vector<NativePath> arguments_;
};

}  // namespace

// The C runtime's argv follows other quoting rules; the raw line is ours.
std::unique_ptr<Platform> MakeSystemPlatform(int /*argc*/, char** /*argv*/) {
  return std::make_unique<Win32Platform>();
}

}  // namespace varnel
