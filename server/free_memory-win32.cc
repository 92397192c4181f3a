#include "server/free_memory.h"

namespace varnel {

void MapLargeBlocksApart() {}

// The C runtime's heap gives large blocks back to the system when they are
// freed; nothing is left to do.
void GiveBackFreeMemory() {}

}  // namespace varnel
