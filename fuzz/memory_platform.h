// Files in memory for the fuzz targets: a run sees exactly the platform a
// user's run sees, without the disk, and what it shows, plays and writes is
// kept for the checks.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace varnel::fuzz {

// A committed replacement feeds back into files: what Commit stores there is what the next
// LoadFile of that path returns, so a run can read its own output.
class MemoryPlatform final : public Platform {
 public:
  std::vector<std::string> arguments;
  // Keys are compared byte for byte and no path is normalised: /m/src/../quest.erm and
  // /m/quest.erm are two files here.
  std::map<std::string, std::string> files;
  std::vector<Message> shown;
  std::vector<std::string> sounds;
  std::vector<std::string> written;  // paths of committed replacements

  PathStyle Style() const override { return PathStyle::Posix; }
  std::vector<std::string> Arguments() override { return arguments; }
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
  LoadStatus LoadFile(const std::string& path, LoadedFile& file) override {
    const auto found = files.find(path);
    if (found == files.end()) return LoadStatus::OpenFailed;
    // Ok thus promises at least one byte; the two other results leave the caller's LoadedFile as
    // it was.
    if (found->second.empty()) return LoadStatus::Empty;
    file.Size = static_cast<std::int32_t>(found->second.size());
    // Exactly Size bytes with no terminating zero, so a read past the end leaves the allocation.
    file.Data.reset(new char[found->second.size()]);
    std::memcpy(file.Data.get(), found->second.data(), found->second.size());
    return LoadStatus::Ok;
  }
  bool SameFile(const std::string& a, const std::string& b) override { return a == b; }
  std::unique_ptr<ReplacementFile> BeginReplacement(const std::string& path) override {
    return std::make_unique<Replacement>(*this, path);
  }
  void ShowMessage(const Message& message) override { shown.push_back(message); }
  void PlaySound(const std::string& name) override { sounds.push_back(name); }

 private:
  // Gathers bytes until Commit; one destroyed without it leaves files and written untouched. It
  // refers to the platform, which must outlive it.
  class Replacement final : public ReplacementFile {
   public:
    Replacement(MemoryPlatform& platform, std::string path) : platform_(platform), path_(std::move(path)) {}
    void Write(std::string_view bytes) override { bytes_.append(bytes); }
    WriteStatus Commit() override {
      platform_.written.push_back(path_);
      platform_.files[path_] = bytes_;
      return WriteStatus::Ok;
    }

   private:
    MemoryPlatform& platform_;
    std::string path_;
    std::string bytes_;
  };
};

}  // namespace varnel::fuzz
