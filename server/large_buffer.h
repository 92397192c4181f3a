// Room for a large text made at once (a 10 MB script arrives in one
// message). Where the system can, the buffer is backed by large pages:
// touching 20 MB page by page costs more than reading it.
// (large_buffer-posix.cc, large_buffer-win32.cc)
#pragma once

#include <cstddef>
#include <string>

namespace varnel {

void ReserveLarge(std::string& buffer, std::size_t size);

}  // namespace varnel
