// Line ends for the reader: our texts end lines with CR LF, as the game and
// Windows do; a terminal and an editor want LF.
#pragma once

#include <string>
#include <string_view>

namespace varnel {

// Each CR LF becomes LF; a CR alone stays. Works on Windows-1251 and on
// UTF-8 alike: neither has CR or LF inside a character.
std::string WithLfLineEnds(std::string_view text);

}  // namespace varnel
