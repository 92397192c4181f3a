#include "platform/platform.h"

#include <utility>

namespace varnel {

namespace {

// Collects the pieces and writes them in one go at Commit.
class CollectedReplacement final : public ReplacementFile {
 public:
  CollectedReplacement(Platform& platform, std::string path) : platform_(platform), path_(std::move(path)) {}

  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  WriteStatus Commit() override { return platform_.ReplaceFile(path_, bytes_); }

 private:
  Platform& platform_;
  std::string path_;
  std::string bytes_;
};

}  // namespace

bool Platform::LoadedFileChanged(const LoadedFile&) { return false; }

std::unique_ptr<ReplacementFile> Platform::BeginReplacement(const std::string& path) {
  return std::make_unique<CollectedReplacement>(*this, path);
}

}  // namespace varnel
