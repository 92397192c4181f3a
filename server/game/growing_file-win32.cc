// windows.h comes first: the other Windows headers build on it.
#include <windows.h>

#include "platform/files-win32.h"
#include "server/game/growing_file.h"
#include "text/native_path.h"

namespace varnel {

namespace {

// The offset travels in the OVERLAPPED, but the handle is opened without FILE_FLAG_OVERLAPPED, so
// ReadFile still returns only when the read is done.
bool ReadAt(HANDLE file, std::uint64_t offset, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  std::size_t got = 0;
  while (got < size) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + got);
    // The 64-bit offset goes in two halves: 5 GiB gives OffsetHigh 1 and Offset 0x40000000.
    at.OffsetHigh = static_cast<DWORD>((offset + got) >> 32);
    const std::size_t left = size - got;
    // ReadFile counts in a DWORD, so one call asks for 1 GiB at most; without the cap the cast
    // could cut a larger size short.
    const DWORD piece = left > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(left);
    DWORD read = 0;
    if (!ReadFile(file, bytes.data() + got, piece, &read, &at)) {
      // With an explicit offset, a read starting at the end fails with this error. It ends the
      // loop like a zero read, and the bytes got so far are kept.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return false;
    }
    if (read == 0) break;
    got += read;
  }
  bytes.resize(got);
  return true;
}

GrowingFileLook Unreadable(const std::string& why) {
  GrowingFileLook look;
  look.Status = GrowingFileStatus::Unreadable;
  look.Why = why;
  return look;
}

std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "locked by another program";
    default: return "system error " + std::to_string(error);
  }
}

}  // namespace

GrowingFileLook LookAtGrowingFile(const std::string& path, std::size_t head_bytes, const ChooseRead& choose) {
  // Shared for writing and deleting too: the game keeps writing, and may
  // start the file anew, while it is read.
  const HANDLE file = CreateFileW(Win32FilePath(NativePath::FromUtf8(path).Native()).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return GrowingFileLook{GrowingFileStatus::Missing, 0, {}, {}};
    }
    return Unreadable(Reason(error));
  }
  GrowingFileLook look;
  LARGE_INTEGER size{};
  std::string head;
  // CreateFileW also opens devices and pipes by name; they stop here. A folder fails earlier, at
  // the open, since FILE_FLAG_BACKUP_SEMANTICS is not passed.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    look = Unreadable("not a regular file");
  } else if (!GetFileSizeEx(file, &size)) {
    look = Unreadable(Reason(GetLastError()));
  } else if (look.Size = static_cast<std::uint64_t>(size.QuadPart); !ReadAt(file, 0, head_bytes, head)) {
    look = Unreadable(Reason(GetLastError()));
  } else if (const std::optional<ReadPlan> plan = choose(look.Size, head)) {
    // The reason is taken before CloseHandle, which may change the last error.
    if (!ReadAt(file, plan->From, plan->Most, look.Bytes)) look = Unreadable(Reason(GetLastError()));
  }
  CloseHandle(file);
  return look;
}

}  // namespace varnel
