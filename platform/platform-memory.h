// A platform whose files live in memory: whole runs in-process for the tests
// and the fuzz targets, without the disk. What a run shows, plays and writes
// is kept for the checks, and a test can make loads and writes fail.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace varnel {

// Its paths are written in UTF-8, as the tests spell them.
class MemoryPlatform : public Platform {
 public:
  PathStyle style = PathStyle::Posix;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> files;
  std::map<std::string, LoadStatus> load_failures;
  WriteStatus write_status = WriteStatus::Ok;
  std::vector<std::string> same_files;  // paths that are the script itself
  std::vector<Message> shown;
  std::vector<std::string> sounds;
  std::vector<std::string> written;  // paths of committed replacements

  PathStyle Style() const override { return style; }
  std::vector<NativePath> Arguments() override;
  bool FileExists(const NativePath& path) override { return files.count(path.Utf8()) != 0; }
  LoadStatus LoadFile(const NativePath& path, LoadedFile& file) override;
  bool SameFile(const NativePath& a, const NativePath& b) override;
  // Collects the pieces; Commit puts them into files, unless write_status
  // says it fails.
  std::unique_ptr<ReplacementFile> BeginReplacement(const NativePath& path) override;
  void ShowMessage(const Message& message) override { shown.push_back(message); }
  void PlaySound(const std::string& name) override { sounds.push_back(name); }
};

}  // namespace varnel
