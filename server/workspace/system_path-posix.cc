/*
 * Resolves "folder/.." on disk with realpath, whose allocated answer is copied, then freed; a
 * failure gives nullopt.
 */
#include "server/workspace/system_path.h"

#include <climits>
#include <cstdlib>

namespace varnel {

std::optional<std::string> PhysicalParentFolder(const std::string& folder) {
  char* real = realpath((folder + "/..").c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string parent(real);
  std::free(real);
  return parent;
}

}  // namespace varnel
