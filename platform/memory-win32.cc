#include "platform/memory.h"

namespace varnel {

// Large pages need a privilege that our programs do not have, and Windows
// has no advice that makes a block's pages present at once.
void AdviseLargeBlock(void*, std::size_t) {}
void PrefaultBlock(void*, std::size_t) {}
// The process heap keeps freed blocks for the next ones already.
void KeepFreedMemory() {}

}  // namespace varnel
