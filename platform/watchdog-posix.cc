#include "platform/watchdog-posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace varnel {

namespace {

using Clock = std::chrono::steady_clock;

// True when every writer of the pipe has gone before the deadline. The child
// never writes: its end closes when it exits.
bool WaitForClose(int fd, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{fd, POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    char byte;
    const ssize_t got = read(fd, &byte, 1);
    if (got == 0) return true;
    if (got < 0 && errno != EINTR && errno != EAGAIN) return false;
  }
}

[[noreturn]] void RunChild(const std::function<void()>& work, pid_t parent, int done_writer) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(0);  // the parent died before the line above
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (null > STDERR_FILENO) close(null);
  }
  try {
    work();
  } catch (...) {
  }
  close(done_writer);
  // No exit handlers: they belong to the parent.
  _exit(0);
}

}  // namespace

WatchdogOutcome RunWithTimeLimit(const std::function<void()>& work, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  // Close-on-exec: helpers the child runs must not keep the pipe open.
  int done[2];
  if (pipe2(done, O_CLOEXEC) != 0) return WatchdogOutcome::NotStarted;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(done[0]);
    close(done[1]);
    return WatchdogOutcome::NotStarted;
  }
  if (child == 0) {
    close(done[0]);
    RunChild(work, parent, done[1]);
  }
  setpgid(child, child);  // also here, so the group exists before any kill
  close(done[1]);
  const bool finished = WaitForClose(done[0], deadline);
  if (!finished) {
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
  }
  // A killed child normally goes at once; one stuck in the kernel is left
  // behind rather than waited for.
  if (finished || WaitForClose(done[0], Clock::now() + std::chrono::seconds(1))) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  close(done[0]);
  return finished ? WatchdogOutcome::Finished : WatchdogOutcome::Stopped;
}

}  // namespace varnel
