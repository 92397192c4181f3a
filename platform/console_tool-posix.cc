/*
 * Answers a tool's questions about folders and files straight from the file system and prints its
 * messages. The queries keep nothing between calls, and a failed one comes back as false or
 * nullopt.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/console_tool.h"
#include "platform/signals-posix.h"
#include "text/terminal_text.h"

namespace varnel {

void PrepareForOutputsSideBySide() { SettleWhenInPlace(false); }

// Appends to entries without clearing them, in the order readdir gives, which is unsorted.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) return false;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool folder = entry->d_type == DT_DIR;
    // Some file systems leave the type unknown. lstat then keeps a link from counting as a folder,
    // as DT_DIR does.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat info {};
      folder = lstat((path + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    entries.push_back({name, folder});
  }
  closedir(listing);
  return true;
}

bool FolderExists(const std::string& path) {
  struct stat info {};
  // Unlike the listing, stat follows links.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::int64_t> ModificationTime(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
  return std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec,
                   static_cast<std::int64_t>(info.st_size)};
}

void WriteConsoleLine(ConsoleStream stream, const Message& message) {
  const std::string text = MessageForTerminal(message);
  // Written by length, so a % in the text is no format.
  std::fwrite(text.data(), 1, text.size(), stream == ConsoleStream::Output ? stdout : stderr);
  if (stream == ConsoleStream::Errors) std::fflush(stderr);
}

}  // namespace varnel
