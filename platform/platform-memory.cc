/*
 * Serves loads and replacements from maps keyed by UTF-8 path, so a run's outcome can be set
 * beforehand and inspected afterwards. A successful commit stores into the same map that loads
 * read, so later loads see the new bytes.
 */
#include "platform/platform-memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace varnel {

std::vector<NativePath> MemoryPlatform::Arguments() {
  std::vector<NativePath> native;
  for (const std::string& argument : arguments) native.push_back(NativePath::FromUtf8(argument));
  return native;
}

LoadStatus MemoryPlatform::LoadFile(const NativePath& native, LoadedFile& file) {
  const std::string path = native.Utf8();
  // A planned failure wins, whether or not files holds the path.
  if (const auto failure = load_failures.find(path); failure != load_failures.end()) return failure->second;
  const auto found = files.find(path);
  if (found == files.end()) return LoadStatus::OpenFailed;
  if (found->second.empty()) return LoadStatus::Empty;
  file.Size = static_cast<std::int32_t>(found->second.size());
  // Plain new[] pairs with the delete[] that the deleter uses while Unmap is null.
  file.Data.reset(new char[found->second.size()]);
  std::memcpy(file.Data.get(), found->second.data(), found->second.size());
  return LoadStatus::Ok;
}

bool MemoryPlatform::SameFile(const NativePath& a, const NativePath& b) {
  // Only a is looked up in the list, so argument order matters for unequal paths.
  return a == b || std::find(same_files.begin(), same_files.end(), a.Utf8()) != same_files.end();
}

std::unique_ptr<ReplacementFile> MemoryPlatform::BeginReplacement(const NativePath& native) {
  const std::string path = native.Utf8();
  class Replacement final : public ReplacementFile {
   public:
    Replacement(MemoryPlatform& platform, std::string path) : platform_(platform), path_(std::move(path)) {}
    void Write(std::string_view bytes) override { bytes_.append(bytes); }
    WriteStatus Commit() override {
      // Recorded whatever the status: a failed commit is listed too, while files keeps its old
      // entry.
      platform_.written.push_back(path_);
      if (platform_.write_status == WriteStatus::Ok) platform_.files[path_] = bytes_;
      return platform_.write_status;
    }

   private:
    // Held by reference, so the platform must outlive the replacement.
    MemoryPlatform& platform_;
    std::string path_;
    std::string bytes_;
  };
  return std::make_unique<Replacement>(*this, path);
}

}  // namespace varnel
