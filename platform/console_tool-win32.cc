// windows.h comes first: the other Windows headers build on it.
#include <windows.h>

#include "platform/console_tool.h"
#include "platform/files-win32.h"
#include "text/win32_wide.h"

namespace varnel {

namespace {

// Paths come and go in UTF-8, as the tool keeps them; the system sees them
// as UTF-16, long ones with the prefix that lifts the classic limit.
std::wstring WidePath(const std::string& path) { return Win32FilePath(NativePath::FromUtf8(path).Native()); }

// Ctrl+C, Ctrl+Break, the console's window closed, the session ending: the
// process ends as the system would end it, with no output half moved into
// place, and the temporary files of those being written go with it.
BOOL WINAPI OnConsoleEvent(DWORD) {
  PlaceNoMoreOutputs();
  return FALSE;
}

}  // namespace

void PrepareForOutputsSideBySide() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(WidePath(path + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // A junction or a link to a folder is not followed: it may lead back up.
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    entries.push_back({NativePath(name).Utf8(), folder});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::int64_t> ModificationTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                   data.ftLastWriteTime.dwLowDateTime);
}

std::optional<FileStamp> StampOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  const auto wide = [](DWORD high, DWORD low) { return static_cast<std::int64_t>((std::uint64_t{high} << 32) | low); };
  return FileStamp{wide(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime),
                   wide(data.nFileSizeHigh, data.nFileSizeLow)};
}

void WriteConsoleLine(ConsoleStream stream, const Message& message) {
  std::wstring text = MessageForBox(message);
  text += L"\r\n";
  const HANDLE handle = GetStdHandle(stream == ConsoleStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(handle, &mode)) {
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::string bytes = Narrow(text, CP_UTF8);
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace varnel
