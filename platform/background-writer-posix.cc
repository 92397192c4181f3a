#include "platform/background-writer-posix.h"

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/memory.h"

namespace varnel {

BackgroundWriter::BackgroundWriter(std::function<bool(std::string_view)> write_part)
    : write_part_(std::move(write_part)) {
  block_.reset(new char[kSlots * kSlotSize]);
  AdviseLargeBlock(block_.get(), kSlots * kSlotSize);
  // The thread starts with every signal blocked, so the interrupts stay with
  // the caller, who holds them back around renames and removals.
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

BackgroundWriter::~BackgroundWriter() {
  if (!thread_.joinable()) return;
  {
    // Unfinished, the bytes go nowhere: what is queued is dropped.
    const std::lock_guard lock(mutex_);
    failed_ = true;
  }
  Finish();
}

void BackgroundWriter::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t& size = sizes_[filling_];
    const std::size_t n = std::min(bytes.size(), kSlotSize - size);
    std::memcpy(Slot(filling_) + size, bytes.data(), n);
    size += n;
    bytes.remove_prefix(n);
    if (size == kSlotSize) Hand();
  }
}

void BackgroundWriter::Hand() {
  std::unique_lock lock(mutex_);
  ++queued_;
  queued_more_.notify_one();
  filling_ = (filling_ + 1) % kSlots;
  // With all four slots queued, the next one to fill is the oldest still being written, so its
  // size may be reset only after it has drained.
  drained_one_.wait(lock, [this] { return queued_ < kSlots; });
  sizes_[filling_] = 0;
}

bool BackgroundWriter::Finish() {
  if (sizes_[filling_] > 0) Hand();
  {
    const std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  queued_more_.notify_one();
  thread_.join();
  return !failed_;
}

void BackgroundWriter::Run() {
  // The first touch of fresh memory is slow on a virtual machine (4 MiB of
  // slots can take milliseconds): this thread makes the later slots present
  // while the caller fills the first, so the pass does not pay for them.
  // Making a page present changes none of its bytes, so the caller may
  // write into a slot meanwhile.
  PrefaultBlock(Slot(1), (kSlots - 1) * kSlotSize);
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_more_.wait(lock, [this] { return queued_ > 0 || finishing_; });
    if (queued_ == 0) return;
    const int slot = draining_;
    const bool skip = failed_;
    lock.unlock();
    const bool written = skip || write_part_({Slot(slot), sizes_[slot]});
    lock.lock();
    if (!written) failed_ = true;
    draining_ = (draining_ + 1) % kSlots;
    --queued_;
    drained_one_.notify_one();
  }
}

}  // namespace varnel
