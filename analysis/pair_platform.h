// The two texts of a pair as the compiler's platform: the stages load them
// from memory, without a copy, and the translation goes nowhere, or into a
// string the caller keeps.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace varnel {

class PairPlatform final : public Platform {
 public:
  // Both texts must outlive every file loaded from this platform.
  PairPlatform(std::string_view declarations, std::string_view script, std::string* output = nullptr)
      : declarations_(declarations), script_(script), output_(output) {}

  PathStyle Style() const override { return PathStyle::Posix; }
  std::vector<NativePath> Arguments() override { return {NativePath::FromUtf8("quest.erm")}; }
  bool FileExists(const NativePath&) override { return true; }
  LoadStatus LoadFile(const NativePath& path, LoadedFile& file) override;
  bool SameFile(const NativePath&, const NativePath&) override { return false; }
  std::unique_ptr<ReplacementFile> BeginReplacement(const NativePath& path) override;
  void ShowMessage(const Message&) override {}
  void PlaySound(const std::string&) override {}

 private:
  std::string_view declarations_;
  std::string_view script_;
  std::string* output_;
};

}  // namespace varnel
