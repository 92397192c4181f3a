#include "server/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace varnel {

void ReserveLarge(std::string& buffer, std::size_t size) {
  buffer.reserve(size);
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (buffer.capacity() < 2 * kHugePage) return;
  // Only whole large pages inside the buffer; the advice is a hint, its
  // failure changes nothing but the speed.
  const auto begin = (reinterpret_cast<std::uintptr_t>(buffer.data()) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(buffer.data()) + buffer.capacity()) & ~(kHugePage - 1);
#ifdef MADV_HUGEPAGE
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace varnel
