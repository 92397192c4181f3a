// Runs a piece of work in a child process and waits for it no longer than a
// time limit, so that a stalled device or server cannot hold the caller.
#pragma once

#include <chrono>
#include <functional>

namespace varnel {

enum class WatchdogOutcome {
  Finished,    // the work ended in time
  Stopped,     // the time was up: the work was killed
  NotStarted,  // no child process could be made
};

// The work runs in a child process of its own process group, with standard
// input and output on /dev/null; when the limit passes, the group is killed
// (helpers the work started included). The child also dies with its parent.
WatchdogOutcome RunWithTimeLimit(const std::function<void()>& work, std::chrono::milliseconds limit);

}  // namespace varnel
