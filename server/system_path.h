// Paths from the editor are UTF-8; the platform takes paths in the system's
// own encoding (UTF-8 on Linux, the ANSI code page on Windows)
// (system_path-posix.cc, system_path-win32.cc).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnel {

std::string SystemPathOfUtf8(std::string_view utf8);
std::string Utf8OfSystemPath(std::string_view path);

// The folder that "folder/.." is on disk, in the system's encoding: on POSIX
// the parent of the folder a link leads to, as the kernel takes "..";
// nothing where that cannot be told, and on Windows, which takes ".." by
// name, so that the parent as spelled stands.
std::optional<std::string> PhysicalParentFolder(const std::string& folder);

}  // namespace varnel
