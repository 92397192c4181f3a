// A file another program appends to and starts anew as it likes (the game's
// log): one look at it, opened for that look only and shared with its
// writer, so the writer is never kept from it (growing_file-posix.cc,
// growing_file-win32.cc).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varnel {

enum class GrowingFileStatus {
  Ok,
  Missing,     // no file there, or not its folder
  Unreadable,  // no rights, locked by its writer, not a file, a read failed
};

struct GrowingFileLook {
  GrowingFileStatus Status = GrowingFileStatus::Ok;
  std::uint64_t Size = 0;
  std::string Bytes;  // from where the caller chose, at most the bytes it allowed
  std::string Why;    // for the log, in English: why the file is unreadable
};

// Where to read from and how many bytes at most, given the file's size and
// its first bytes (head_bytes of them at most); nullopt to read nothing.
struct ReadPlan {
  std::uint64_t From = 0;
  std::size_t Most = 0;
};
using ChooseRead = std::function<std::optional<ReadPlan>(std::uint64_t size, std::string_view head)>;

// path: UTF-8.
GrowingFileLook LookAtGrowingFile(const std::string& path, std::size_t head_bytes, const ChooseRead& choose);

}  // namespace varnel
