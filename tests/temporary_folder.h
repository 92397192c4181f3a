// A fresh folder under the system's temporary folder for one test, removed
// with everything in it afterwards. POSIX only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

class TemporaryFolder {
 public:
  // The folder is named prefix-XXXXXX.
  explicit TemporaryFolder(std::string_view prefix = "varnel");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }

  void Write(const std::string& relative, std::string_view bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // Names of the entries of a folder, sorted.
  std::vector<std::string> List(const std::string& relative = ".") const;

 private:
  std::filesystem::path root_;
};

// The whole file's bytes; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace varnel
