/*
 * Gives a test its own folder, made in the constructor and deleted in the destructor, with helpers
 * that take paths relative to it. ReadFile also serves files outside such a folder.
 */
#include "temporary_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace varnel {

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp replaces the X's inside pattern itself, so the real name is known only after the call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  root_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // A test may have closed the folder itself to its owner.
  std::error_code ignored;
  // Without these rights the entries could not be listed or deleted. Errors go into ignored, since
  // a destructor must not throw.
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(root_, ignored);
}

void TemporaryFolder::Write(const std::string& relative, std::string_view bytes) const {
  std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TemporaryFolder::Read(const std::string& relative) const { return ReadFile(root_ / relative); }

bool TemporaryFolder::Exists(const std::string& relative) const { return std::filesystem::exists(root_ / relative); }

std::vector<std::string> TemporaryFolder::List(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root_ / relative)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, so sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace varnel
