/*
 * Converts strings to and from UTF-16, either through a system code page, with one call to measure
 * and one to fill, or through the program's own Windows-1251 table.
 */
#include "text/win32_wide.h"

#include <windows.h>

#include "text/cp1251.h"

namespace varnel {

std::wstring Widen(std::string_view bytes, unsigned code_page) {
  // The system call treats a zero length as an error.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  // A failed measurement gives length 0 and so an empty result.
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view text, unsigned code_page) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The last two arguments must be null for CP_UTF8.
  const int length = WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::wstring WidenCp1251(std::string_view cp1251) {
  std::wstring wide;
  wide.reserve(cp1251.size());
  for (const char byte : cp1251) wide += static_cast<wchar_t>(Cp1251ToUnicode(static_cast<unsigned char>(byte)));
  return wide;
}

}  // namespace varnel
