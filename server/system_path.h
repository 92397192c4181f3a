// Paths from the editor are UTF-8; the platform takes paths in the system's
// own encoding (UTF-8 on Linux, the ANSI code page on Windows)
// (system_path-posix.cc, system_path-win32.cc).
#pragma once

#include <string>
#include <string_view>

namespace varnel {

std::string SystemPathOfUtf8(std::string_view utf8);
std::string Utf8OfSystemPath(std::string_view path);

}  // namespace varnel
