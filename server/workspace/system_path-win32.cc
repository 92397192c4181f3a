/*
 * Answers nullopt for every folder, without asking the disk.
 */
#include "server/workspace/system_path.h"

namespace varnel {

std::optional<std::string> PhysicalParentFolder(const std::string&) { return std::nullopt; }

}  // namespace varnel
