// What a console tool over a whole folder needs beyond the compiler's
// platform: the entries of a folder, a file's modification time, and lines
// for the console. One side each for POSIX and Win32; paths are UTF-8 (on
// POSIX the bytes as they are), made the system's own inside.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/message.h"

namespace varnel {

struct FolderEntry {
  std::string Name;
  bool Folder = false;  // a real folder: a link to one is not followed
};

// The entries of a folder, without "." and ".."; false when it cannot be read.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries);

// True for an existing folder (a link to one included).
bool FolderExists(const std::string& path);

// A file's last modification, in the system's own ticks; nullopt when it
// has none to give.
std::optional<std::int64_t> ModificationTime(const std::string& path);

// A file's last modification and its size, which tell a file written anew
// even where the clock's ticks are too coarse to; nullopt when it has none.
struct FileStamp {
  std::int64_t Time = 0;
  std::int64_t Size = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
std::optional<FileStamp> StampOf(const std::string& path);

// For a tool that writes several outputs side by side, once at its start:
// an interrupt (Ctrl+C, SIGTERM, SIGHUP; on Windows Ctrl+C, Ctrl+Break and
// the console's window closed) takes away the temporary file of every
// output being written and ends the tool as interrupted, however many
// outputs are in place already.
void PrepareForOutputsSideBySide();

enum class ConsoleStream { Output, Errors };

// One message on the console, as the system's console shows text: on Linux
// terminal-safe UTF-8 (no control byte of a script reaches the terminal),
// on Windows UTF-16 to a console and UTF-8 to a file or a pipe. A line end
// closes it.
void WriteConsoleLine(ConsoleStream stream, const Message& message);

}  // namespace varnel
