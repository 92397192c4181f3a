// What the server asks of the file system beyond the compiler's platform
// (system_path-posix.cc, system_path-win32.cc). Paths are UTF-8, as the
// editor names files; the platform makes them the system's own.
#pragma once

#include <optional>
#include <string>

namespace varnel {

// The folder that "folder/.." is on disk: on POSIX the parent of the folder
// a link leads to, as the kernel takes ".."; nothing where that cannot be
// told, and on Windows, which takes ".." by name, so that the parent as
// spelled stands.
std::optional<std::string> PhysicalParentFolder(const std::string& folder);

}  // namespace varnel
