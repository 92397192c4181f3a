#include "platform/files-posix.h"

#include "platform/background-writer-posix.h"
#include "platform/mapped-input-posix.h"
#include "platform/memory.h"
#include "platform/signals-posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>
#include <system_error>
#include <utility>

namespace varnel {

namespace {

// An open descriptor, closed when its owner goes; -1 owns nothing.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The permission bits of the old output, which the new one keeps (a private
// file stays private); for a first output those of any new file. Set-ID and
// sticky bits are not carried over to new contents.
mode_t OutputMode(const std::string& path) {
  struct stat old {};
  if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 0777;
  return 0666 & ~CurrentUmask();
}

// Writes all bytes, going on after a partial write or an interrupt.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// Temporary outputs are named ".varnel-PID-N.tmp", as on Windows: a name no
// author would choose, which tells whose run made it.
constexpr std::string_view kTempPrefix = ".varnel-";
constexpr std::string_view kTempSuffix = ".tmp";

// A decimal number without leading zeros, at most max; -1 for anything else.
long long CanonicalNumber(std::string_view digits, long long max) {
  if (digits.empty() || digits.size() > 10 || (digits[0] == '0' && digits.size() > 1)) return -1;
  long long value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= max ? value : -1;
}

// The process number in a name of ours; 0 for any other name.
pid_t ProcessOfTemporary(std::string_view name) {
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return 0;
  name.remove_prefix(kTempPrefix.size());
  name.remove_suffix(kTempSuffix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || CanonicalNumber(name.substr(dash + 1), INT32_MAX) < 0) return 0;
  const long long process = CanonicalNumber(name.substr(0, dash), INT32_MAX);
  return process > 0 ? static_cast<pid_t>(process) : 0;
}

// Whether the run that made a temporary file has certainly ended: no process
// has its number, or we have it, so it belonged to one before us.
bool MakerHasEnded(pid_t process) { return process == getpid() || (kill(process, 0) != 0 && errno == ESRCH); }

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool Lock(int fd, int operation) {
  while (flock(fd, operation) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Creates the temporary file for a new output and locks it. The lock lives
// as long as the writing process: a run in another process namespace, where
// our number may look free, still leaves the file alone.
FileDescriptor CreateLockedTemporary(const std::string& dir, std::string& temp) {
  const std::string stem = dir + "/" + std::string(kTempPrefix) + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = stem + std::to_string(attempt) + std::string(kTempSuffix);
    FileDescriptor fd(open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;  // a leftover that has to stay: locked, or another user's
      return fd;
    }
    // Fails only on file systems without locks, where nobody removes it either.
    Lock(fd.get(), LOCK_EX);
    // Between creation and lock another run may have removed the file; then
    // the name no longer leads to it.
    struct stat opened {};
    struct stat named {};
    if (fstat(fd.get(), &opened) == 0 && lstat(temp.c_str(), &named) == 0 && SameInode(opened, named)) return fd;
  }
  return FileDescriptor();
}

// Removes temporary files that killed runs left in dir: only regular files
// of the same user, named like ours, whose run has ended and whose lock
// nobody holds. Anything else stays, whatever its name.
void RemoveStaleTemporaries(const std::string& dir) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    const pid_t maker = ProcessOfTemporary(entry->d_name);
    if (maker == 0 || !MakerHasEnded(maker)) continue;
    const std::string path = dir + "/" + entry->d_name;
    struct stat named {};
    // Never open a device; never touch a file of another user.
    if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid()) continue;
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (fd.get() < 0 || fstat(fd.get(), &opened) != 0 || !SameInode(opened, named)) continue;
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (lstat(path.c_str(), &named) == 0 && SameInode(opened, named)) unlink(path.c_str());
  }
  closedir(listing);
}

}  // namespace

bool PosixFileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

LoadStatus PosixLoadFile(const std::string& path, LoadedFile& file) {
  // O_NONBLOCK: a named pipe without a writer must not hold the run forever.
  // O_NOCTTY: a terminal device must not become the run's controlling terminal.
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return LoadStatus::OpenFailed;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return LoadStatus::ReadFailed;
  if (info.st_size == 0) return LoadStatus::Empty;
  if (info.st_size > INT32_MAX) return LoadStatus::ReadFailed;  // sizes are signed 32-bit counts
  const auto size = static_cast<std::size_t>(info.st_size);
  file.Size = static_cast<std::int32_t>(size);
  // A large file is mapped: reading it would first fill as much fresh memory.
  constexpr std::size_t kMapFrom = std::size_t{1} << 20;
  if (size >= kMapFrom) {
    if (char* mapped = MapInput(fd.get(), size)) {
      file.Data = std::unique_ptr<char[], FileBytesRelease>(mapped, FileBytesRelease{UnmapInput, size});
      return LoadStatus::Ok;
    }
  }
  file.Data.reset(new char[size]);
  AdviseLargeBlock(file.Data.get(), size);
  PrefaultBlock(file.Data.get(), size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd.get(), file.Data.get() + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return LoadStatus::ReadFailed;  // shrunk or failed underway
    done += static_cast<std::size_t>(got);
  }
  return LoadStatus::Ok;
}

bool PosixSameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

namespace {

// The new output goes to a temporary file beside the old one and replaces it
// only when complete and on disk, so the old output survives any failure.
class PosixReplacement final : public ReplacementFile {
 public:
  explicit PosixReplacement(const std::string& path) : path_(path), dir_(DirectoryOf(path)) {
    struct stat target {};
    if (stat(path.c_str(), &target) == 0) {
      // A write-protected output stays as it is, as with a shell
      // redirection; the rename alone would not ask.
      if (S_ISDIR(target.st_mode) || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        status_ = WriteStatus::CreateFailed;
        return;
      }
      if (S_ISREG(target.st_mode)) old_size_ = static_cast<std::size_t>(target.st_size);
    }
    RemoveStaleTemporaries(dir_);
    {
      const InterruptsHeld held;
      fd_ = CreateLockedTemporary(dir_, temp_);
      if (fd_.get() >= 0) removal_.Remember(temp_);
    }
    if (fd_.get() < 0) {
      status_ = WriteStatus::CreateFailed;
      return;
    }
    // The file stays open, and so locked, until it has its final name; it
    // stays private (0600) until then, and gets its mode at Commit.
  }

  // An uncommitted file goes while still open, so still locked: no other
  // run takes it for a leftover meanwhile.
  ~PosixReplacement() override {
    writer_.reset();
    if (committed_) SettleOnInterrupt(false);
    if (fd_.get() < 0) return;
    const InterruptsHeld held;
    unlink(temp_.c_str());
    removal_.Forget();
    fd_.Close();
  }

  PosixReplacement(const PosixReplacement&) = delete;
  PosixReplacement& operator=(const PosixReplacement&) = delete;

  // An output expected to be long gets its writer thread before the first
  // byte, so that the pass never waits for the page cache.
  void ExpectBytes(std::size_t bytes) override {
    if (status_ == WriteStatus::Ok && writer_ == nullptr && written_ == 0 && bytes >= kWriteInBackgroundFrom) {
      StartBackgroundWriter();
    }
  }

  void Write(std::string_view bytes) override {
    if (status_ != WriteStatus::Ok) return;
    // Once the output is long, a thread of its own writes it while the pass
    // goes on; a short one is not worth the thread.
    if (writer_ == nullptr && written_ + bytes.size() >= kWriteInBackgroundFrom) StartBackgroundWriter();
    if (writer_ != nullptr) {
      writer_->Write(bytes);
    } else if (!WriteParts(bytes)) {
      status_ = WriteStatus::WriteFailed;
    }
  }

  WriteStatus Commit() override {
    if (writer_ != nullptr && !writer_->Finish()) status_ = WriteStatus::WriteFailed;
    old_output_.Close();
    if (status_ == WriteStatus::Ok && (fchmod(fd_.get(), OutputMode(path_)) != 0 || fsync(fd_.get()) != 0)) {
      status_ = WriteStatus::WriteFailed;
    }
    if (status_ == WriteStatus::Ok) {
      const InterruptsHeld held;
      if (rename(temp_.c_str(), path_.c_str()) == 0) {
        removal_.Forget();  // the name is the output's now
        // Nothing is left to undo: until this object goes, an interrupt
        // ends the run as the success it is.
        SettleOnInterrupt(true);
        committed_ = true;
      } else {
        status_ = WriteStatus::WriteFailed;
      }
    }
    if (status_ != WriteStatus::Ok) return status_;  // the destructor removes the file
    fd_.Close();
    // Make the rename itself durable.
    FileDescriptor dir_fd(open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() >= 0) fsync(dir_fd.get());
    return status_;
  }

 private:
  // The disk gets each step of the output as soon as it is written, 1 MiB
  // at a time, so that the flush at the end waits only for the last step
  // and what the slots still held. (Steps growing to 8 MiB on a long output
  // left the flush of 128 MiB some 2 ms more to wait for.)
  static constexpr std::size_t kWritebackStep = std::size_t{1} << 20;
  static constexpr std::size_t kWriteInBackgroundFrom = std::size_t{2} << 20;

  // The old output's pages leave the page cache step by step on the writer
  // thread while the new output is written, so that the rename that frees
  // them has less to do. Its bytes stay as they are: a reader reads them
  // from the disk again.
  static constexpr std::size_t kForgetStep = std::size_t{8} << 20;

  void ForgetOldOutputStep() {
    if (old_output_.get() < 0) return;
    posix_fadvise(old_output_.get(), static_cast<off_t>(forgotten_), static_cast<off_t>(kForgetStep),
                  POSIX_FADV_DONTNEED);
    forgotten_ += kForgetStep;
    if (forgotten_ >= old_size_) old_output_.Close();
  }

  void StartBackgroundWriter() {
    if (old_size_ >= kWriteInBackgroundFrom) {
      old_output_ = FileDescriptor(open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      struct stat opened {};
      if (old_output_.get() >= 0 && (fstat(old_output_.get(), &opened) != 0 || !S_ISREG(opened.st_mode))) {
        old_output_.Close();
      }
    }
    try {
      writer_ = std::make_unique<BackgroundWriter>([this](std::string_view part) {
        ForgetOldOutputStep();
        return WriteParts(part);
      });
    } catch (const std::system_error&) {
      // No thread to be had: the caller writes, as for a short output.
      old_output_.Close();
    } catch (const std::bad_alloc&) {
      // No room for the slots: the same.
      old_output_.Close();
    }
  }

  // Writes on, whichever thread writes; false on a failure.
  bool WriteParts(std::string_view bytes) {
    while (!bytes.empty()) {
      // A long piece goes in parts, so the disk can start on each meanwhile.
      const std::size_t part = std::min(bytes.size(), kWritebackStep);
      if (!WriteAll(fd_.get(), bytes.substr(0, part))) return false;
      bytes.remove_prefix(part);
      written_ += part;
#ifdef SYNC_FILE_RANGE_WRITE
      // Start the disk early on what is written so far, so the pass and the
      // disk work side by side and the flush at the end has little left.
      if (written_ - started_ >= kWritebackStep) {
        sync_file_range(fd_.get(), static_cast<off_t>(started_), static_cast<off_t>(written_ - started_),
                        SYNC_FILE_RANGE_WRITE);
        started_ = written_;
      }
#endif
    }
    return true;
  }

  std::string path_;
  std::string dir_;
  std::string temp_;
  RemovedOnInterrupt removal_;  // temp_, while it is ours to remove
  FileDescriptor fd_;
  WriteStatus status_ = WriteStatus::Ok;
  bool committed_ = false;
  std::size_t written_ = 0;    // by the writer thread once there is one
  std::size_t old_size_ = 0;   // of the output being replaced
  FileDescriptor old_output_;  // while its pages are being forgotten, by the writer thread
  std::size_t forgotten_ = 0;
  [[maybe_unused]] std::size_t started_ = 0;
  std::unique_ptr<BackgroundWriter> writer_;
};

}  // namespace

bool PosixFilesPlatform::LoadedFileChanged(const LoadedFile& file) { return MappedInputChanged(file.Data.get()); }

std::unique_ptr<ReplacementFile> PosixBeginReplacement(const std::string& path) {
  return std::make_unique<PosixReplacement>(path);
}

WriteStatus PosixReplaceFile(const std::string& path, std::string_view bytes) {
  PosixReplacement file(path);
  file.Write(bytes);
  return file.Commit();
}

}  // namespace varnel
