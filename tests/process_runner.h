// Runs a program as a test's child process: standard input and output on
// /dev/null, standard error read by the test, and a deadline so that nothing
// hangs the suite. POSIX only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace varnel {

enum class StandardError {
  Pipe,        // read by the test
  ReaderGone,  // a pipe whose reading end is closed: a write raises SIGPIPE
  Closed,      // descriptor 2 not open at all
};

struct ProcessLaunch {
  std::vector<std::string> command;      // the program's path, then its arguments
  std::filesystem::path cwd;             // empty: the test's own working directory
  std::vector<std::string> environment;  // "NAME=value" entries added to the test's own
  StandardError standard_error = StandardError::Pipe;
  // Runs in the child just before the program starts: async-signal-safe
  // calls only (limits, umask, signals, the user).
  std::function<void()> prepare;
};

struct Outcome {
  int status = -1;      // the exit status, or 128 plus the ending signal
  std::string message;  // standard error, as the program wrote it
};

// A child process started without waiting for it. It starts with the signal
// dispositions and mask a shell gives a program, whatever the test runner's.
class Process {
 public:
  explicit Process(ProcessLaunch launch);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Id() const { return pid_; }
  void Signal(int number);
  void Kill();
  bool Running();
  // Reads standard error to its end and waits for the exit. A process still
  // writing at the deadline is killed and its message ends in "<timed out>".
  Outcome Wait(std::chrono::steady_clock::duration limit = std::chrono::minutes(2));

 private:
  pid_t pid_ = -1;
  int stderr_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  bool waited_ = false;
};

// Starts the program and waits for it.
Outcome RunProcess(ProcessLaunch launch);

// The number of a process that has ended.
pid_t EndedProcessId();

}  // namespace varnel
