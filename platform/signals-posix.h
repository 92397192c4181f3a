// How a run meets signals on POSIX systems. A broken pipe or a file size
// limit must become a failed write with its message, not the end of the
// process; an interrupt (SIGINT, SIGTERM, SIGHUP) takes away the temporary
// file of every output being written and then ends the process as that
// signal would; once the output is in place, it ends the process as the
// success it is.
#pragma once

#include <signal.h>

#include <string>

namespace varnel {

// Once, at the start of the process: SIGPIPE and SIGXFSZ ignored, the
// interrupts handled. An interrupt that the parent ignores (nohup) stays
// ignored.
void PrepareSignals();

// Holds the interrupts back while a file is made, renamed or removed and the
// files an interrupt removes change with it, so the handler never meets the
// step half done: one that comes to this thread is handled at the end of
// the scope; one that comes to another thread waits for the end of the
// scope. Scopes may nest.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t saved_;
};

// One temporary file that an interrupt removes, among as many as a run
// writes side by side. The path is copied where the handler reads it.
class RemovedOnInterrupt {
 public:
  RemovedOnInterrupt() = default;
  ~RemovedOnInterrupt() { Forget(); }
  RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
  RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

  // False when there is no room for it: every place taken by another output
  // being written, or a path longer than the system's limit.
  bool Remember(const std::string& path);
  void Forget();

 private:
  int slot_ = -1;
};

// While settled, the run's outcome is success whatever comes (the output is
// in place): an interrupt then ends the process at once with status 0, and a
// sound being played dies with it, unless another output is still being
// written.
void SettleOnInterrupt(bool settled);

// False for a run that writes several outputs: one in place settles nothing,
// and an interrupt ends the run as interrupted until its end.
void SettleWhenInPlace(bool settles);

}  // namespace varnel
