#include "platform/signals-posix.h"

#include <unistd.h>

#include <atomic>

namespace varnel {

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// A signal handler has no other way to learn the path than a static: it is
// set and cleared only with the interrupts held, and read by the handler
// alone.
std::atomic<const char*> path_to_remove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in a signal handler");
std::atomic<bool> settled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

extern "C" void OnInterrupt(int number) {
  // Only async-signal-safe calls: _exit, unlink and raise. SA_RESETHAND has
  // put the default action back, so the raised signal ends the process
  // (status 128 + signal) as soon as this handler returns. A sound's child
  // process dies with this one.
  if (settled.load()) _exit(0);
  if (const char* path = path_to_remove.load()) unlink(path);
  raise(number);
}

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kInterrupts) sigaddset(&set, signal);
  return set;
}

}  // namespace

void PrepareSignals() {
  // A write then fails with EPIPE or EFBIG, and the run reports it.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_mask = InterruptSet();  // one handler at a time
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (const int signal : kInterrupts) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void RemoveOnInterrupt(const char* path) { path_to_remove.store(path); }

void SettleOnInterrupt(bool value) { settled.store(value); }

InterruptsHeld::InterruptsHeld() {
  const sigset_t set = InterruptSet();
  pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

InterruptsHeld::~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace varnel
