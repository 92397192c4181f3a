// A thread that writes a file's bytes while the caller makes the next ones:
// the copy into the page cache, and any wait for the disk, leave the pass.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace varnel {

class BackgroundWriter {
 public:
  // The part writer runs on the thread only, in order; after its first
  // failure the later bytes are dropped. Throws std::system_error when no
  // thread can be made.
  explicit BackgroundWriter(std::function<bool(std::string_view)> write_part);
  // Unfinished, drops what it holds.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Copies the bytes into the slots; waits only while every slot is queued.
  void Write(std::string_view bytes);
  // Writes what is left and ends the thread: false when a part failed.
  bool Finish();

 private:
  static constexpr std::size_t kSlotSize = std::size_t{1} << 20;
  static constexpr int kSlots = 4;

  void Hand();
  void Run();

  std::function<bool(std::string_view)> write_part_;
  char* Slot(int slot) const { return block_.get() + static_cast<std::size_t>(slot) * kSlotSize; }

  std::unique_ptr<char[]> block_;  // the slots, one after the other
  std::size_t sizes_[kSlots] = {};
  int filling_ = 0;  // the caller's slot, never queued
  // Under the mutex:
  int draining_ = 0;  // the oldest queued slot
  int queued_ = 0;
  bool finishing_ = false;
  bool failed_ = false;
  std::mutex mutex_;
  std::condition_variable queued_more_;
  std::condition_variable drained_one_;
  std::thread thread_;
};

}  // namespace varnel
