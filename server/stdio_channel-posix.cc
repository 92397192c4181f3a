#include "server/stdio_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace varnel {

void PrepareStdio() {
  // A client that is gone makes a write fail, not the server die.
  std::signal(SIGPIPE, SIG_IGN);
#ifdef F_SETPIPE_SZ
  // A large document comes in one message; a pipe of 64 KiB would take it in
  // hundreds of turns between the client and the server. The size is a
  // wish: a stdin that is no pipe, or a lower limit, leaves it as it was.
  fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);
#endif
}

std::size_t ReadStdin(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

StdinWait WaitForStdin(int milliseconds) {
  pollfd entry{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = poll(&entry, 1, milliseconds);
    // The end of the input counts as input.
    if (ready >= 0) return ready > 0 ? StdinWait::Arrived : StdinWait::Quiet;
    if (errno != EINTR) return StdinWait::Unknown;
  }
}

bool WriteStdout(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace varnel
