// File operations of the Win32 platform, apart so they can be tested alone
// (the unit tests run under Wine). Paths are in the ANSI code page, as the
// command line delivers them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace varnel {

bool Win32FileExists(const std::string& path);
LoadStatus Win32LoadFile(const std::string& path, LoadedFile& file);
bool Win32SameFile(const std::string& a, const std::string& b);
WriteStatus Win32ReplaceFile(const std::string& path, std::string_view bytes);
std::unique_ptr<ReplacementFile> Win32BeginReplacement(const std::string& path);

// A message as the message box shows it: Windows-1251 texts and paths in the
// given code page (the ANSI one), each converted to UTF-16.
std::wstring MessageForBox(const Message& message, unsigned path_code_page);

}  // namespace varnel
