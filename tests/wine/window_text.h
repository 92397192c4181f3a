// What the Wine test programs read of a window, as UTF-8 for their reports:
// the runner of the compiler's message box and the launcher's stand-in
// compiler. Windows only.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "text/win32_wide.h"

namespace varnel::wine {

inline std::string Utf8(std::wstring_view text) { return Narrow(text, CP_UTF8); }

inline std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

}  // namespace varnel::wine
