// Texts for the wide Windows API: the launcher's Windows-1251 texts through
// our own table, so they show alike under every system code page, and paths
// between UTF-16 and the UTF-8 the launcher's core works in.
#pragma once

#include <string>
#include <string_view>

namespace varnel::launcher {

std::wstring WideFromCp1251(std::string_view cp1251);
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace varnel::launcher
