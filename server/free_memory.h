// Gives the memory the allocator holds free back to the system, so that a
// large document closed costs nothing afterwards (free_memory-posix.cc,
// free_memory-win32.cc).
#pragma once

namespace varnel {

// Once, at the start: a large block (a document, an answer) is mapped on its
// own, so that freeing it gives it back at once, not only when a trim finds it.
void MapLargeBlocksApart();

void GiveBackFreeMemory();

}  // namespace varnel
