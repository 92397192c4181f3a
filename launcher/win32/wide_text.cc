/*
 * Widens Windows-1251 text byte by byte through the project's own table, giving one wide character
 * per byte.
 */
#include "launcher/win32/wide_text.h"

#include "text/cp1251.h"

namespace varnel::launcher {

std::wstring WideFromCp1251(std::string_view cp1251) {
  std::wstring wide;
  wide.reserve(cp1251.size());
  for (const char byte : cp1251) wide += static_cast<wchar_t>(Cp1251ToUnicode(static_cast<unsigned char>(byte)));
  return wide;
}

}  // namespace varnel::launcher
