// The analysis's Windows-1251 texts as the editor shows them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnel {

// UTF-8 with LF line ends.
std::string ShownText(std::string_view cp1251);

// At most limit characters and "..." after them when there were more; cut
// in Windows-1251, a byte a character, so no letter is cut in two.
std::string Shortened(std::string_view cp1251, std::size_t limit);

// The message for a character of the editor that the code page lacks.
std::string ForeignMessage(char32_t code);

}  // namespace varnel
