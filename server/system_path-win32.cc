/*
 * Converts between UTF-8 and the ANSI code page through wide characters, and leaves the parent to
 * the caller's own spelling.
 */
#include "server/system_path.h"

#include <windows.h>

#include "text/win32_wide.h"

namespace varnel {

std::string SystemPathOfUtf8(std::string_view utf8) { return Narrow(Widen(utf8, CP_UTF8), CP_ACP); }
std::string Utf8OfSystemPath(std::string_view path) { return Narrow(Widen(path, CP_ACP), CP_UTF8); }

std::optional<std::string> PhysicalParentFolder(const std::string&) { return std::nullopt; }

}  // namespace varnel
