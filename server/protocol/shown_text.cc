/*
 * Turns Windows-1251 text into the UTF-8 with LF line ends that the editor shows, whole, cut to a
 * limit, or set around a foreign character.
 */
#include "server/protocol/shown_text.h"

#include <cstdio>

#include "text/cp1251.h"
#include "text/line_ends.h"
#include "text/utf8.h"

namespace varnel {

std::string ShownText(std::string_view cp1251) { return WithLfLineEnds(Cp1251ToUtf8(cp1251)); }

std::string Shortened(std::string_view cp1251, std::size_t limit) {
  if (cp1251.size() <= limit) return ShownText(cp1251);
  return ShownText(cp1251.substr(0, limit)) + "...";
}

std::string ForeignMessage(char32_t code) {
  static constexpr Cp1251Literal kHead = u8"Символа «";
  static constexpr Cp1251Literal kTail = u8") нет в кодировке Windows-1251: игра не сможет его показать";
  std::string shown;
  AppendUtf8(shown, code);
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
  // Byte 0xBB is » in Windows-1251, so it is converted too; shown and number are UTF-8 already.
  return ShownText(kHead) + shown + ShownText("\xBB (") + number + ShownText(kTail);
}

}  // namespace varnel
