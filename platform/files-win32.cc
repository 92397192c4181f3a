#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/files-win32.h"
#include "text/cp1251.h"
#include "text/terminal_text.h"
#include "text/win32_wide.h"

namespace varnel {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

 private:
  HANDLE handle_;
};

std::wstring SystemPath(const NativePath& path) { return Win32FilePath(path.Native()); }

// A UTF-16 unit as the box shows it; the control characters, which all lie
// below U+00A0, are shown as on the terminal.
void AppendShown(std::wstring& out, wchar_t unit) { out += static_cast<wchar_t>(VisibleCharacter(unit)); }

// Writes all bytes; one WriteFile takes at most a DWORD's worth.
bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

std::wstring DirectoryOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// Taken by every step that makes, or moves into place, a temporary file, so
// that one taken for good (PlaceNoMoreOutputs) leaves none of them half done.
// A lock with no destructor: it may be held while the process ends.
SRWLOCK outputs_moving = SRWLOCK_INIT;

class OutputStep {
 public:
  OutputStep() { AcquireSRWLockExclusive(&outputs_moving); }
  ~OutputStep() { ReleaseSRWLockExclusive(&outputs_moving); }
  OutputStep(const OutputStep&) = delete;
  OutputStep& operator=(const OutputStep&) = delete;
};

// Whether the file goes when its last handle is closed, also by the end of
// the process, however it ends.
bool GoesOnClose(HANDLE file, bool goes) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = goes ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// A new, empty file beside the output that nobody else may open meanwhile;
// hidden, so that what a killed run leaves behind stays out of sight. It
// goes with its handle until it is moved into place: a run killed while
// writing, or interrupted, leaves nothing behind where the file system can
// do that.
HANDLE CreateTemporaryBeside(const std::wstring& target, std::wstring& temp, bool& goes_on_close) {
  const std::wstring dir = DirectoryOf(target);
  const std::wstring stem = dir + L".varnel-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  const OutputStep step;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp = stem + std::to_wstring(attempt) + L".tmp";
    const HANDLE file = CreateFileW(Win32FilePath(temp).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
    goes_on_close = file != INVALID_HANDLE_VALUE && GoesOnClose(file, true);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// The finished output is no longer hidden: it takes the old one's place.
// Done on the open file, so that only a kill in the moment before the move
// can leave a temporary file in sight; a file system that keeps no such
// attribute is no failure.
void Unhide(HANDLE file) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info)) return;
  info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
}

// The output in place, should its attributes have stayed as the temporary
// file's.
void UnhideByName(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_HIDDEN) == 0) return;
  const DWORD shown = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW(path.c_str(), shown == 0 ? FILE_ATTRIBUTE_NORMAL : shown);
}

// The process number in a name of ours, ".varnel-PID-N.tmp"; 0 for any
// other name.
DWORD ProcessOfTemporary(const std::wstring& name) {
  constexpr std::wstring_view kPrefix = L".varnel-", kSuffix = L".tmp";
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0 ||
      name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
    return 0;
  }
  const std::wstring_view middle(name.data() + kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::size_t dash = middle.find(L'-');
  if (dash == 0 || dash == std::wstring_view::npos || dash + 1 == middle.size() || dash > 10) return 0;
  std::uint64_t process = 0;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    if (i == dash) continue;
    if (middle[i] < L'0' || middle[i] > L'9') return 0;
    if (i < dash) process = process * 10 + static_cast<std::uint64_t>(middle[i] - L'0');
  }
  return process > 0xFFFFFFFFu ? 0 : static_cast<DWORD>(process);
}

// Whether the process is known to be gone; one that cannot be asked about
// counts as running.
bool ProcessIsGone(DWORD process) {
  const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (handle == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(handle, &code) && code != STILL_ACTIVE;
  CloseHandle(handle);
  return ended;
}

// Removes the temporary files that runs killed while writing left in dir:
// only names of ours whose process is gone. A file that is still open (a
// running compiler holds its own unshared) cannot be deleted anyway.
void RemoveStaleTemporaries(const std::wstring& dir) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(Win32FilePath(dir + L".varnel-*.tmp").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::wstring name = entry.cFileName;
    const DWORD process = ProcessOfTemporary(name);
    if (process != 0 && ProcessIsGone(process)) DeleteFileW(Win32FilePath(dir + name).c_str());
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

bool IsHeldByAnother(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Whether a refused replacement of path is another program's doing: the
// file is open without sharing its deletion, or we may delete it and still
// cannot replace it (it is open, mapped or running). Without the right to
// delete it, the cause is the permission.
bool InUseByAnother(const std::wstring& path, DWORD error) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
  if (error != ERROR_ACCESS_DENIED) return false;
  const Handle probe(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return probe.valid() || GetLastError() == ERROR_SHARING_VIOLATION;
}

// A virus scanner or an editor may hold the old output for a moment.
WriteStatus MoveOver(const std::wstring& from, const std::wstring& to) {
  constexpr ULONGLONG kPatienceMs = 2000;
  const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
  const std::wstring source = Win32FilePath(from), target = Win32FilePath(to);
  for (;;) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return WriteStatus::Ok;
    }
    const DWORD error = GetLastError();
    if (!IsHeldByAnother(error)) return WriteStatus::WriteFailed;
    if (GetTickCount64() >= deadline)
      return InUseByAnother(target, error) ? WriteStatus::Held : WriteStatus::WriteFailed;
    Sleep(50);
  }
}

bool FileIdentity(const NativePath& path, BY_HANDLE_FILE_INFORMATION& info) {
  // No access asked for, so a file that another program holds still answers.
  const Handle file(CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() && GetFileInformationByHandle(file.get(), &info);
}

}  // namespace

std::wstring Win32FilePath(const std::wstring& path) {
  // MAX_PATH counts the closing NUL.
  constexpr std::size_t kClassicLimit = MAX_PATH - 1;
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return path;
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
  if (full.size() <= kClassicLimit || full.size() >= size) return path;
  // The full form has a backslash for every separator and no "." or ".."
  // left, as the prefix wants it.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool Win32FileExists(const NativePath& path) {
  const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

LoadStatus Win32LoadFile(const NativePath& path, LoadedFile& file) {
  // Others may read the file while it loads, but not change it.
  const Handle handle(CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_ARCHIVE, nullptr));
  if (!handle.valid()) return LoadStatus::OpenFailed;
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) return LoadStatus::ReadFailed;
  DWORD high = 0;
  const DWORD low = GetFileSize(handle.get(), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return LoadStatus::ReadFailed;
  // Sizes are signed 32-bit counts: 2 GiB or more is refused.
  if (high != 0 || low > static_cast<DWORD>(INT32_MAX)) return LoadStatus::ReadFailed;
  if (low == 0) return LoadStatus::Empty;
  file.Data.reset(new char[low]);
  file.Size = static_cast<std::int32_t>(low);
  DWORD got = 0;
  if (!ReadFile(handle.get(), file.Data.get(), low, &got, nullptr) || got < low) return LoadStatus::ReadFailed;
  return LoadStatus::Ok;
}

bool Win32SameFile(const NativePath& a, const NativePath& b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return FileIdentity(a, first) && FileIdentity(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

namespace {

// The new output goes to a temporary file beside the old one and replaces it
// only when complete and on disk, so the old output survives any failure.
class Win32Replacement final : public ReplacementFile {
 public:
  explicit Win32Replacement(const NativePath& path) : target_(path.Native()) {
    const DWORD attributes = GetFileAttributesW(Win32FilePath(target_).c_str());
    // A read-only output stays as it is, as the system's own copy would leave it.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      status_ = WriteStatus::CreateFailed;
      return;
    }
    RemoveStaleTemporaries(DirectoryOf(target_));
    file_ = CreateTemporaryBeside(target_, temp_, goes_on_close_);
    if (file_ == INVALID_HANDLE_VALUE) status_ = WriteStatus::CreateFailed;
  }

  ~Win32Replacement() override {
    const OutputStep step;
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    if (!temp_.empty() && status_ != WriteStatus::CreateFailed) DeleteFileW(Win32FilePath(temp_).c_str());
  }

  Win32Replacement(const Win32Replacement&) = delete;
  Win32Replacement& operator=(const Win32Replacement&) = delete;

  void Write(std::string_view bytes) override {
    if (status_ == WriteStatus::Ok && !WriteAll(file_, bytes)) status_ = WriteStatus::WriteFailed;
  }

  WriteStatus Commit() override {
    if (status_ != WriteStatus::Ok) return status_;
    Unhide(file_);
    const bool flushed = FlushFileBuffers(file_) != 0;
    // From here until it has the output's name the file stays when its
    // handle is closed; an interrupt waits for the end of the step.
    const OutputStep step;
    const bool kept = !goes_on_close_ || GoesOnClose(file_, false);
    const bool closed = CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE)) != 0;
    status_ = flushed && kept && closed ? MoveOver(temp_, target_) : WriteStatus::WriteFailed;
    if (status_ != WriteStatus::Ok) return status_;
    temp_.clear();  // it has the output's name now
    UnhideByName(Win32FilePath(target_));
    return status_;
  }

 private:
  std::wstring target_;
  std::wstring temp_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool goes_on_close_ = false;  // with its handle, until Commit
  WriteStatus status_ = WriteStatus::Ok;
};

}  // namespace

void PlaceNoMoreOutputs() { AcquireSRWLockExclusive(&outputs_moving); }

std::unique_ptr<ReplacementFile> Win32BeginReplacement(const NativePath& path) {
  return std::make_unique<Win32Replacement>(path);
}

WriteStatus Win32ReplaceFile(const NativePath& path, std::string_view bytes) {
  Win32Replacement file(path);
  file.Write(bytes);
  return file.Commit();
}

std::wstring MessageForBox(const Message& message) {
  std::wstring text;
  for (const Message::Piece& piece : message.pieces()) {
    // Our own table for the texts, so 0x98 reads as on Linux, whatever the
    // system has; a path as its own characters.
    text += piece.Kind == Message::PieceKind::Path ? piece.Path.Native() : WidenCp1251(piece.Bytes);
  }
  std::wstring shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool line_end = text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n';
    if (line_end) {
      shown += L"\r\n";
      ++i;
    } else {
      AppendShown(shown, text[i]);
    }
  }
  return shown;
}

}  // namespace varnel
