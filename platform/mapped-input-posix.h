// Inputs mapped instead of read: no fresh memory to fill, so a large script
// costs what the page cache already holds. Another program may shorten a
// mapped file under the run; the pages it loses then read as zeros instead
// of ending the process, and the file counts as changed, so the run reports
// it instead of writing what it read.
#pragma once

#include <cstddef>

namespace varnel {

// Maps size bytes of the open file fd, read-only; nullptr when it cannot.
char* MapInput(int fd, std::size_t size);
void UnmapInput(char* data, std::size_t size);
// Whether the mapped input at data lost pages under the run.
bool MappedInputChanged(const char* data);

}  // namespace varnel
