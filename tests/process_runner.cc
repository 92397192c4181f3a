/*
 * Starts a child with fork and execve and collects its standard error through a pipe. The
 * constructor prepares the arguments and environment, then forks; Wait reads the pipe to its end,
 * reaps the child and turns its wait status into an Outcome. Running may reap the child earlier,
 * so both share status_ and reaped_ to keep the one result waitpid gives.
 */
#include "process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace varnel {

namespace {

// The test's environment with the launch's entries added or put in place.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& added) {
  std::vector<std::string> variables = added;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view inherited = *entry;
    // The '=' stays in the name, so an added "HOME=/x" replaces "HOME=/y" but not "HOMEPAGE=z".
    const std::string_view name = inherited.substr(0, inherited.find('=') + 1);
    const bool replaced =
        std::any_of(added.begin(), added.end(), [&](const std::string& own) { return own.starts_with(name); });
    if (!replaced) variables.emplace_back(inherited);
  }
  return variables;
}

// The pointers lead into the strings of words, which must outlive them unchanged. execve needs the
// closing null.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

Process::Process(ProcessLaunch launch) {
  if (launch.command.empty() || launch.command[0].empty()) throw std::runtime_error("no program to run");
  // Both arrays are built before the fork, so the child need not allocate memory.
  const std::vector<char*> argv = Pointers(launch.command);
  std::vector<std::string> variables = EnvironmentWith(launch.environment);
  const std::vector<char*> envp = Pointers(variables);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // Closed before the fork, so neither process holds a reading end. The -1 makes Wait skip its
  // reading loop.
  if (launch.standard_error == StandardError::ReaderGone) fds[0] = (close(fds[0]), -1);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    dup2(null, 0);
    dup2(null, 1);
    if (launch.standard_error == StandardError::Closed) {
      close(2);
    } else {
      // The copy made by dup2 does not inherit O_CLOEXEC, so descriptor 2 survives execve while
      // the pipe's original ends close.
      dup2(fds[1], 2);
    }
    if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) != 0) _exit(126);
    // Ignored signals and the signal mask both pass through execve, so they are reset here, before
    // prepare can set its own.
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (launch.prepare) launch.prepare();
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held a writing end, Wait would never see the end of the pipe.
  close(fds[1]);
  stderr_ = fds[0];
}

Process::~Process() {
  if (!waited_) Wait();
}

void Process::Signal(int number) { kill(pid_, number); }

void Process::Kill() { Signal(SIGKILL); }

bool Process::Running() {
  if (reaped_) return false;
  reaped_ = waitpid(pid_, &status_, WNOHANG) == pid_;
  return !reaped_;
}

Outcome Process::Wait(std::chrono::steady_clock::duration limit) {
  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  while (stderr_ >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      Kill();
      outcome.message += "<timed out>";
      break;
    }
    pollfd fd{stderr_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the time left is worked out
    // again.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = read(stderr_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    outcome.message.append(buffer, static_cast<std::size_t>(got));
  }
  // Setting -1 lets a later Wait skip the pipe and return the stored status.
  if (stderr_ >= 0) close(std::exchange(stderr_, -1));
  waited_ = true;
  if (!reaped_ && waitpid(pid_, &status_, 0) < 0 && errno != ECHILD) throw std::runtime_error("waitpid");
  reaped_ = true;
  // Exit status 3 stays 3; a child ended by SIGKILL, signal 9, gives 137.
  outcome.status = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  return outcome;
}

Outcome RunProcess(ProcessLaunch launch) { return Process(std::move(launch)).Wait(); }

// The child is reaped before its number is returned, so it is not left as a zombie, which would
// still count as existing.
pid_t EndedProcessId() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

}  // namespace varnel
