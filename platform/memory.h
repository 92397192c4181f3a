// Memory advice for large blocks, the platform's own and the language
// server's texts (memory-posix.cc, memory-win32.cc). Only advice: where the
// system refuses it, the memory works the same, a little slower.
#pragma once

#include <cstddef>
#include <string>

namespace varnel {

// A large block of memory about to be filled from front to back: where the
// system has large pages, the whole ones inside the block are backed by
// them, so filling it costs few page faults.
void AdviseLargeBlock(void* data, std::size_t size);
// A fresh block about to be filled whole, by the kernel or by us: its pages
// are made present in one call instead of a page fault each, which on a
// virtual machine costs microseconds a page. An older kernel refuses, and
// the pages come on first touch as before.
void PrefaultBlock(void* data, std::size_t size);

// Once, at the start of a program that makes and drops blocks of the same
// sizes over and over on many threads (a pair's text and analysis, pair
// after pair): the allocator keeps what is freed for the next ones instead
// of giving the pages back and faulting them in again. Not for a program
// that must give memory back while it runs.
void KeepFreedMemory();

// Room for a large text made at once (a 10 MB script arrives in one
// message), advised as a large block: touching 20 MB page by page costs more
// than reading it.
inline void ReserveLarge(std::string& buffer, std::size_t size) {
  buffer.reserve(size);
  AdviseLargeBlock(buffer.data(), buffer.capacity());
}

}  // namespace varnel
