// The system's platform as a compiler started in one folder sees it: its
// relative paths are taken from that folder, its message is kept, and it
// plays nothing. The caller's own working directory never changes, so
// several such runs can go on side by side in one process (the mod tool's
// build). The folder is UTF-8, as an editor or a listing names it; a path
// becomes the system's own (UTF-16 on Windows) only where the two join.
#pragma once

#include <string>

#include "platform/platform.h"

namespace varnel {

class FolderPlatform final : public Platform {
 public:
  // argument: the compiler's first argument, as typed in that folder (UTF-8).
  FolderPlatform(Platform& system, std::string folder, std::string argument)
      : system_(system), folder_(std::move(folder)), argument_(std::move(argument)) {}

  PathStyle Style() const override { return system_.Style(); }
  std::vector<NativePath> Arguments() override { return {NativePath::FromUtf8(argument_)}; }
  bool FileExists(const NativePath& path) override { return system_.FileExists(InFolder(path)); }
  LoadStatus LoadFile(const NativePath& path, LoadedFile& file) override {
    return system_.LoadFile(InFolder(path), file);
  }
  bool LoadedFileChanged(const LoadedFile& file) override { return system_.LoadedFileChanged(file); }
  bool SameFile(const NativePath& a, const NativePath& b) override {
    return system_.SameFile(InFolder(a), InFolder(b));
  }
  std::unique_ptr<ReplacementFile> BeginReplacement(const NativePath& path) override {
    return system_.BeginReplacement(InFolder(path));
  }
  void ShowMessage(const Message& message) override { message_ = message; }
  void PlaySound(const std::string&) override {}

  const Message& Shown() const { return message_; }
  NativePath InFolder(const NativePath& path) const {
    return NativePath::FromUtf8(folder_ + (Style() == PathStyle::Windows ? "\\" : "/") + path.Utf8());
  }

 private:
  Platform& system_;
  std::string folder_;
  std::string argument_;
  Message message_;
};

}  // namespace varnel
