// Text between byte strings and the UTF-16 of the wide Windows API, through
// the system's code pages (CP_UTF8, CP_ACP, 1251...). Windows only.
#pragma once

#include <string>
#include <string_view>

namespace varnel {

// No error flags: what the code page cannot convert is replaced as the system
// chooses ('?', U+FFFD), and a text the system refuses comes back empty.
std::wstring Widen(std::string_view bytes, unsigned code_page);
std::string Narrow(std::wstring_view text, unsigned code_page);

// Our own Windows-1251 texts through our own table, not the system's, so
// they read alike under every system code page (0x98, which has no
// character, as U+FFFD).
std::wstring WidenCp1251(std::string_view cp1251);

}  // namespace varnel
