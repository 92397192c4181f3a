#include "server/large_buffer.h"

namespace varnel {

// Large pages need a privilege that an editor's server does not have.
void ReserveLarge(std::string& buffer, std::size_t size) { buffer.reserve(size); }

}  // namespace varnel
