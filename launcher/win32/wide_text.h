// The launcher's Windows-1251 texts for the wide Windows API, through our own
// table, so they show alike under every system code page. Paths go between
// UTF-16 and the UTF-8 the launcher's core works in by text/win32_wide.h.
#pragma once

#include <string>
#include <string_view>

namespace varnel::launcher {

std::wstring WideFromCp1251(std::string_view cp1251);

}  // namespace varnel::launcher
