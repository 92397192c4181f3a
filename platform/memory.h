// Memory advice for the platform's own large blocks.
#pragma once

#include <cstddef>

namespace varnel {

// A large block of memory about to be filled from front to back: where the
// system has large pages, back it with them, so filling it costs few page
// faults.
void AdviseLargeBlock(void* data, std::size_t size);

}  // namespace varnel
