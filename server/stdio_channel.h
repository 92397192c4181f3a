// The server's standard input and output, unbuffered and in binary mode, so
// that Content-Length counts exactly the bytes on the pipe
// (stdio_channel-posix.cc, stdio_channel-win32.cc).
#pragma once

#include <cstddef>
#include <string_view>

namespace varnel {

void PrepareStdio();

// What has arrived, up to size bytes, waiting for at least one; 0 at the end
// of the input or on an error.
std::size_t ReadStdin(char* buffer, std::size_t size);

enum class StdinWait {
  Arrived,  // some waits, or the input has ended
  Quiet,    // none came within the time
  Unknown,  // it cannot be told: only a read shows
};

// Waits up to the time for input to arrive.
StdinWait WaitForStdin(int milliseconds);

// True when input arrives within the time, at once when some waits
// already; false when none came, or when that cannot be told.
inline bool StdinArrivesWithin(int milliseconds) { return WaitForStdin(milliseconds) == StdinWait::Arrived; }

// False when the client is gone.
bool WriteStdout(std::string_view bytes);

}  // namespace varnel
