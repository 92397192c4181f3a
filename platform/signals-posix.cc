#include "platform/signals-posix.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace varnel {

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// A signal handler has no other way to learn the paths than statics. Each
// place is changed only inside InterruptsHeld, which the handler waits for,
// and its path is written only while it is not armed, in memory that is
// never freed: the handler reads whole paths only. More places than a
// machine has processors to write outputs with.
struct RemovalPlace {
  std::atomic<bool> Taken{false};
  std::atomic<bool> Armed{false};
  char Path[PATH_MAX] = {};
};
constexpr int kRemovalPlaces = 256;
RemovalPlace removals[kRemovalPlaces];

// Threads inside InterruptsHeld, and whether an interrupt has begun: a
// thread that would start a step after that waits for the end instead.
std::atomic<int> changing{0};
std::atomic<bool> interrupting{false};
std::atomic<bool> settled{false};
std::atomic<bool> settles{true};
// How deep this thread is in InterruptsHeld scopes.
thread_local int held_depth = 0;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read in a signal handler");

extern "C" void OnInterrupt(int number) {
  // Only async-signal-safe calls: unlink, _exit, signal and raise. The
  // handler runs on a thread that holds no step of its own; one in the
  // midst of a step on another thread ends it first.
  interrupting.store(true);
  while (changing.load() > 0) {
  }
  bool writing = false;
  for (RemovalPlace& place : removals) {
    if (!place.Armed.load()) continue;
    unlink(place.Path);
    writing = true;
  }
  if (!writing && settled.load()) _exit(0);
  // The default action ends the process (status 128 + signal) as soon as
  // this handler returns. A sound's child process dies with it.
  signal(number, SIG_DFL);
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
  action.sa_mask = InterruptSet();  // one handler at a time on a thread
  for (const int signal : kInterrupts) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

InterruptsHeld::InterruptsHeld() {
  const sigset_t set = InterruptSet();
  pthread_sigmask(SIG_BLOCK, &set, &saved_);
  // Only a thread's outermost scope counts: an inner one is part of a step
  // the handler already waits for, and must run on to its end.
  if (held_depth++ > 0) return;
  changing.fetch_add(1);
  if (interrupting.load()) {
    // The process is ending: the handler waits for no step that began late.
    changing.fetch_sub(1);
    for (;;) pause();
  }
}

InterruptsHeld::~InterruptsHeld() {
  if (--held_depth == 0) changing.fetch_sub(1);
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

bool RemovedOnInterrupt::Remember(const std::string& path) {
  const InterruptsHeld held;
  Forget();
  if (path.size() >= PATH_MAX || path.find('\0') != std::string::npos) return false;
  for (int i = 0; i < kRemovalPlaces; ++i) {
    bool free = false;
    if (!removals[i].Taken.compare_exchange_strong(free, true)) continue;
    std::memcpy(removals[i].Path, path.c_str(), path.size() + 1);
    removals[i].Armed.store(true);
    slot_ = i;
    return true;
  }
  return false;
}

void RemovedOnInterrupt::Forget() {
  if (slot_ < 0) return;
  const InterruptsHeld held;
  removals[slot_].Armed.store(false);
  removals[slot_].Taken.store(false);
  slot_ = -1;
}

void SettleOnInterrupt(bool value) {
  if (settles.load()) settled.store(value);
}

void SettleWhenInPlace(bool value) {
  settles.store(value);
  if (!value) settled.store(false);
}

}  // namespace varnel
