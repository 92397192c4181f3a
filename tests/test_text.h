// Windows-1251 bytes of a UTF-8 test literal, so tests read as Russian text:
// W("Ошибка") and W(u8"Ошибка") alike.
#pragma once

#include <string>
#include <string_view>

namespace varnel {

std::string W(std::string_view utf8);
std::string W(std::u8string_view utf8);

}  // namespace varnel
