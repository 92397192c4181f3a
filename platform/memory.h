// Memory advice for the platform's own large blocks.
#pragma once

#include <cstddef>

namespace varnel {

// A large block of memory about to be filled from front to back: where the
// system has large pages, back it with them, so filling it costs few page
// faults.
void AdviseLargeBlock(void* data, std::size_t size);
// A fresh block about to be filled whole, by the kernel or by us: its pages
// are made present in one call instead of a page fault each, which on a
// virtual machine costs microseconds a page. Only advice: an older kernel
// refuses, and the pages come on first touch as before.
void PrefaultBlock(void* data, std::size_t size);

}  // namespace varnel
