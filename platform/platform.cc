/*
 * Reports a loaded file as unchanged unless a platform overrides it.
 */
#include "platform/platform.h"

namespace varnel {

bool Platform::LoadedFileChanged(const LoadedFile&) { return false; }

}  // namespace varnel
