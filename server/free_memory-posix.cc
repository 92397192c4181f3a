#include "server/free_memory.h"

#include <cstdlib>  // defines __GLIBC__ with the C library
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace varnel {

void MapLargeBlocksApart() {
#ifdef __GLIBC__
  // A fixed threshold: glibc would otherwise raise it to the largest block
  // freed so far, and keep every later document in its heap.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void GiveBackFreeMemory() {
#ifdef __GLIBC__
  // The allocator keeps what a document and its analysis took for the next
  // allocations; trimmed, the pages go back.
  malloc_trim(0);
#endif
}

}  // namespace varnel
