/*
 * Takes one look at a file on POSIX systems: opens it, takes its size and a head of its first
 * bytes, lets the caller's choose pick a range from these, and reads that range. Failures after
 * the open replace the look with an Unreadable one and fall through to the close.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/game/growing_file.h"

namespace varnel {

namespace {

// Up to size bytes at offset; false on a read error.
bool ReadAt(int file, std::uint64_t offset, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  std::size_t got = 0;
  while (got < size) {
    // pread may give fewer bytes than asked, so the loop goes on from offset + got.
    const ssize_t read = pread(file, bytes.data() + got, size - got, static_cast<off_t>(offset + got));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return false;
    if (read == 0) break;  // the file became shorter meanwhile
    got += static_cast<std::size_t>(read);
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

}  // namespace

GrowingFileLook LookAtGrowingFile(const std::string& path, std::size_t head_bytes, const ChooseRead& choose) {
  // O_NONBLOCK keeps open from waiting on a FIFO without a writer; the S_ISREG check then refuses
  // it.
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return GrowingFileLook{GrowingFileStatus::Missing, 0, {}, {}};
    return Unreadable(std::strerror(errno));
  }
  GrowingFileLook look;
  struct stat info {};
  std::string head;
  if (fstat(file, &info) != 0) {
    look = Unreadable(std::strerror(errno));
  } else if (!S_ISREG(info.st_mode)) {
    look = Unreadable("not a regular file");
  } else if (look.Size = static_cast<std::uint64_t>(info.st_size); !ReadAt(file, 0, head_bytes, head)) {
    // errno is read before close, which may overwrite it.
    look = Unreadable(std::strerror(errno));
  } else if (const std::optional<ReadPlan> plan = choose(look.Size, head)) {
    if (!ReadAt(file, plan->From, plan->Most, look.Bytes)) look = Unreadable(std::strerror(errno));
  }
  close(file);
  return look;
}

}  // namespace varnel
