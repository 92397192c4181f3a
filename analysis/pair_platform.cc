#include "analysis/pair_platform.h"

#include <cstdint>

namespace varnel {

namespace {

// The bytes belong to the caller's text; nothing to free.
void KeepBytes(char*, std::size_t) {}

class DiscardedFile final : public ReplacementFile {
 public:
  void Write(std::string_view) override {}
  WriteStatus Commit() override { return WriteStatus::Ok; }
};

}  // namespace

LoadStatus PairPlatform::LoadFile(const NativePath& path, LoadedFile& file) {
  const std::string_view text = path.EndsWith(".txt") ? declarations_ : script_;
  if (text.empty()) return LoadStatus::Empty;
  if (text.size() > INT32_MAX) return LoadStatus::ReadFailed;
  // The compiler only reads loaded bytes.
  file.Data = std::unique_ptr<char[], FileBytesRelease>(const_cast<char*>(text.data()),
                                                        FileBytesRelease{KeepBytes, text.size()});
  file.Size = static_cast<std::int32_t>(text.size());
  return LoadStatus::Ok;
}

std::unique_ptr<ReplacementFile> PairPlatform::BeginReplacement(const NativePath&) {
  return std::make_unique<DiscardedFile>();
}

}  // namespace varnel
