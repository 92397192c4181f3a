// Interrupts against steps held on other threads, in a child process: the
// handler ends the process, so each case runs where that ends only the case.
#include "platform/signals-posix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace varnel {
namespace {

// How the child ended: the signal that ended it, 0 for an exit, -1 when it
// was still running after the time given (it is killed then).
int EndOf(pid_t child, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(Interrupts, WaitForAStepThatHoldsThemInNestedScopes) {
  // The signal comes to the main thread while another is inside a held
  // step; that step then opens an inner scope (forgetting one temporary file
  // while remembering the next does). The handler must wait for the step to
  // end, and the step must not wait for the handler.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrepareSignals();
    std::atomic<bool> entered{false};
    std::thread step([&] {
      const InterruptsHeld outer;
      entered.store(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const InterruptsHeld inner;
    });
    while (!entered.load()) std::this_thread::yield();
    raise(SIGTERM);
    step.join();
    _exit(0);
  }
  EXPECT_EQ(SIGTERM, EndOf(child, std::chrono::seconds(20)));
}

}  // namespace
}  // namespace varnel
