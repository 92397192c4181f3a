#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ with the C library
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/memory.h"

namespace varnel {

void AdviseLargeBlock(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Below a few large pages there is nothing to win.
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  if (size < 2 * kLargePage) return;
  // Only whole large pages inside the block: the advice reaches no byte of
  // a neighbour, and a part of a large page could not be backed by one.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLargePage - 1);
  // A kernel without transparent large pages refuses.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

void PrefaultBlock(void* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  if (size == 0) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Whole pages around the block: they lie in its mapping, and making a page
  // present changes none of its bytes.
  const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size + page - 1) & ~(page - 1);
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)size;
#endif
}

void KeepFreedMemory() {
#ifdef __GLIBC__
  // Fixed thresholds: glibc would otherwise map a block of 128 KiB or more
  // on its own and trim a thread's heap as soon as its top is free, and
  // every pair's text and analysis would fault its pages in afresh.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace varnel
