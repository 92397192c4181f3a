// The one narrow interface between the compiler and the operating system.
// The core never includes a system header; each platform implements this in
// its own file (platform-posix.cc, platform-win32.cc), and in-process runs
// keep their files in memory (platform-memory.cc).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/message.h"
#include "text/native_path.h"

namespace varnel {

// How paths are spelled: which bytes separate directories, and how the
// parent directory is written.
enum class PathStyle {
  Posix,    // "/" separates; ":" and "\" are ordinary bytes
  Windows,  // "\", "/" and ":" separate
};

// Frees the bytes of a loaded file: with delete[], or through Unmap when
// the platform mapped the file instead of reading it.
struct FileBytesRelease {
  void (*Unmap)(char* data, std::size_t size) = nullptr;
  std::size_t MappedSize = 0;
  void operator()(char* data) const {
    if (Unmap != nullptr) {
      Unmap(data, MappedSize);
    } else {
      delete[] data;
    }
  }
};

struct LoadedFile {
  std::unique_ptr<char[], FileBytesRelease> Data;
  std::int32_t Size = 0;
};

enum class LoadStatus {
  Ok,
  OpenFailed,  // locked, no access, vanished
  Empty,
  ReadFailed,  // short read, read error, 2 GiB or more, not a regular file
};

enum class WriteStatus {
  Ok,
  CreateFailed,  // the file could not be created at its place
  WriteFailed,   // writing, flushing or moving it into place failed
  Held,          // another program holds the old file, so the new one cannot take its place
};

// A new file for a path, written piece by piece as its bytes are made. It
// takes the place of the old file only at Commit, once it is whole and on
// disk; dropped uncommitted, it leaves nothing behind.
class ReplacementFile {
 public:
  virtual ~ReplacementFile() = default;
  // About how many bytes are coming, before the first piece: only advice,
  // by which a platform may choose how to write them.
  virtual void ExpectBytes(std::size_t bytes) { (void)bytes; }
  // A failure is kept and reported by Commit; later pieces are dropped.
  virtual void Write(std::string_view bytes) = 0;
  virtual WriteStatus Commit() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual PathStyle Style() const = 0;

  // The arguments after the program's own name, up to the first empty one.
  virtual std::vector<NativePath> Arguments() = 0;

  // True for an existing path that is not a directory.
  virtual bool FileExists(const NativePath& path) = 0;

  // Makes the whole file readable in memory, Size bytes: read with one
  // request into a block of exactly its size, or mapped.
  virtual LoadStatus LoadFile(const NativePath& path, LoadedFile& file) = 0;

  // Whether a loaded file changed under the run, so that what was read of it
  // cannot be trusted.
  virtual bool LoadedFileChanged(const LoadedFile& file);

  // True when both paths name one existing file (links and other spellings
  // included).
  virtual bool SameFile(const NativePath& a, const NativePath& b) = 0;

  // A new file for path, so that there is never a moment without a complete
  // file there: the old file stays as it was unless the new one is whole.
  virtual std::unique_ptr<ReplacementFile> BeginReplacement(const NativePath& path) = 0;

  // Shows a failure to the user and waits until it has been seen.
  virtual void ShowMessage(const Message& message) = 0;

  // Gets ready to play the sound that PlaySound is likely to be asked for
  // next, while the caller goes on with work of its own (the flush of the
  // output): only advice, PlaySound works without it.
  virtual void PrepareSound(const std::string& name) { (void)name; }

  // Plays a WAV sound given by bare name and returns when it has finished;
  // returns at once when it cannot play it.
  virtual void PlaySound(const std::string& name) = 0;
};

// The platform of the running process (platform-posix.cc or platform-win32.cc).
std::unique_ptr<Platform> MakeSystemPlatform(int argc, char** argv);

}  // namespace varnel
