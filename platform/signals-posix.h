// How a run meets signals on POSIX systems. A broken pipe or a file size
// limit must become a failed write with its message, not the end of the
// process; an interrupt (SIGINT, SIGTERM, SIGHUP) takes the temporary output
// away and then ends the process as that signal would; once the output is in
// place, it ends the process as the success it is.
#pragma once

#include <signal.h>

namespace varnel {

// Once, at the start of the process: SIGPIPE and SIGXFSZ ignored, the
// interrupts handled. An interrupt that the parent ignores (nohup) stays
// ignored.
void PrepareSignals();

// The one file an interrupt removes, nullptr for none. The text must stay as
// it is until it is replaced: the handler reads it as it stands.
void RemoveOnInterrupt(const char* path);

// While settled, the run's outcome is success whatever comes (the output is
// in place): an interrupt then ends the process at once with status 0, and a
// sound being played dies with it.
void SettleOnInterrupt(bool settled);

// Holds the interrupts back while a file is made, renamed or removed, so the
// handler never meets it half done; one that came meanwhile is handled at
// the end of the scope.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace varnel
