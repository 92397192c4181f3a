#include "analysis/pair_platform.h"

#include <cstdint>

namespace varnel {

namespace {

// The bytes belong to the caller's text; nothing to free.
void KeepBytes(char*, std::size_t) {}

// Keeps the translation in the caller's string, or nowhere.
class MemoryFile final : public ReplacementFile {
 public:
  explicit MemoryFile(std::string* output) : output_(output) {}
  void ExpectBytes(std::size_t bytes) override {
    if (output_ != nullptr) output_->reserve(bytes);
  }
  void Write(std::string_view bytes) override {
    if (output_ != nullptr) output_->append(bytes);
  }
  WriteStatus Commit() override { return WriteStatus::Ok; }

 private:
  std::string* output_;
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
  if (output_ != nullptr) output_->clear();
  return std::make_unique<MemoryFile>(output_);
}

}  // namespace varnel
