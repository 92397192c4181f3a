/*
 * Checks RunWithTimeLimit with real child processes, once with work that ends in time and once
 * with work that outlasts its limit. The work cannot hand anything back through memory, so a
 * process id goes out through a file in a temporary folder and is read after the call returns.
 */
#include "platform/watchdog-posix.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "temporary_folder.h"

namespace varnel {
namespace {

using namespace std::chrono_literals;

// The state is the third field, as in "123 (sleep) S", so two reads skip the id and the name. This
// holds only for a name without spaces.
bool ProcessGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string skip, state;
  if (!(stat >> skip >> skip >> state)) return true;
  return state == "Z";  // killed, not yet reaped by its new parent
}

TEST(Watchdog, RunsTheWorkSilentlyInAChild) {
  const TemporaryFolder folder("varnel-watchdog");
  const auto mark = folder.root() / "mark";
  testing::internal::CaptureStderr();
  const WatchdogOutcome outcome = RunWithTimeLimit(
      [&] {
        std::fputs("noise", stderr);
        std::printf("noise");
        // The unnamed stream is destroyed with this statement, which writes the id out before the
        // child leaves through _exit.
        std::ofstream(mark) << getpid();
      },
      10s);
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ(WatchdogOutcome::Finished, outcome);
  pid_t child = 0;
  std::ifstream(mark) >> child;
  EXPECT_NE(getpid(), child);
  EXPECT_NE(0, child);
}

TEST(Watchdog, KillsTheWorkAndItsHelpersWhenTimeIsUp) {
  const TemporaryFolder folder("varnel-watchdog");
  const auto mark = folder.root() / "helper";
  // The helper shell writes its process id and then becomes a long sleep.
  const std::string helper = "echo $$ > " + mark.string() + "; exec sleep 60";
  const WatchdogOutcome outcome = RunWithTimeLimit([&] { std::system(helper.c_str()); }, 1s);
  EXPECT_EQ(WatchdogOutcome::Stopped, outcome);
  pid_t sleeper = 0;
  std::ifstream(mark) >> sleeper;
  ASSERT_NE(0, sleeper);
  // The sleeper is a grandchild, which RunWithTimeLimit does not wait for, so its end is polled
  // for up to 100 times 50 ms.
  for (int i = 0; i < 100 && !ProcessGone(sleeper); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(ProcessGone(sleeper));
}

}  // namespace
}  // namespace varnel
