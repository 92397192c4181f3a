// File operations of the POSIX platform, apart so they can be tested alone.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace varnel {

bool PosixFileExists(const std::string& path);
LoadStatus PosixLoadFile(const std::string& path, LoadedFile& file);
bool PosixSameFile(const std::string& a, const std::string& b);
WriteStatus PosixReplaceFile(const std::string& path, std::string_view bytes);
std::unique_ptr<ReplacementFile> PosixBeginReplacement(const std::string& path);

// The POSIX file operations as a platform: the system's platform adds the
// command line, the terminal and the sound, tests stand-ins of their own.
class PosixFilesPlatform : public Platform {
 public:
  PathStyle Style() const override { return PathStyle::Posix; }
  bool FileExists(const NativePath& path) override { return PosixFileExists(path.Native()); }
  LoadStatus LoadFile(const NativePath& path, LoadedFile& file) override { return PosixLoadFile(path.Native(), file); }
  bool LoadedFileChanged(const LoadedFile& file) override;
  bool SameFile(const NativePath& a, const NativePath& b) override { return PosixSameFile(a.Native(), b.Native()); }
  std::unique_ptr<ReplacementFile> BeginReplacement(const NativePath& path) override {
    return PosixBeginReplacement(path.Native());
  }
};

}  // namespace varnel
