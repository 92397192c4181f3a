#include "server/stdio_channel.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace varnel {

// The raw handles carry the protocol; the C runtime's streams are put in
// binary mode too, so nothing ever turns an LF into CR LF.
void PrepareStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

std::size_t ReadStdin(char* buffer, std::size_t size) {
  DWORD got = 0;
  const DWORD wanted = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, wanted, &got, nullptr)) return 0;
  return got;
}

StdinWait WaitForStdin(int milliseconds) {
  // Only a pipe can be asked; it is what editors give.
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  for (int waited = 0;; waited += 10) {
    DWORD available = 0;
    if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) {
      // A broken pipe is the end of the input, which the next read sees.
      return GetLastError() == ERROR_BROKEN_PIPE ? StdinWait::Arrived : StdinWait::Unknown;
    }
    if (available > 0) return StdinWait::Arrived;
    if (waited >= milliseconds) return StdinWait::Quiet;
    Sleep(10);
  }
}

bool WriteStdout(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    DWORD put = 0;
    const DWORD piece = bytes.size() > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(bytes.size());
    if (!WriteFile(out, bytes.data(), piece, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

}  // namespace varnel
