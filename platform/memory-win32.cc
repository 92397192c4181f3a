#include "platform/platform.h"

namespace varnel {

// Large pages on Windows need a privilege that users do not have.
void AdviseLargeBlock(void*, std::size_t) {}

}  // namespace varnel
