/*
 * Hands path bytes through unchanged and has realpath resolve links before "..", which needs the
 * folder to exist.
 */
#include "server/system_path.h"

#include <climits>
#include <cstdlib>

namespace varnel {

std::string SystemPathOfUtf8(std::string_view utf8) { return std::string(utf8); }
std::string Utf8OfSystemPath(std::string_view path) { return std::string(path); }

std::optional<std::string> PhysicalParentFolder(const std::string& folder) {
  // Given no buffer, realpath allocates one, freed below.
  char* real = realpath((folder + "/..").c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string parent(real);
  std::free(real);
  return parent;
}

}  // namespace varnel
