// Byte-string operations shared by the parsers. All work on single
// Windows-1251 bytes with our own tables, never the C locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnel {

// Upper-cases a-z, the small Cyrillic letters 224..255 and small yo, in place.
void UpperName(std::string& text);
unsigned char UpperByte(unsigned char b);

// The fixed case fold by which names compare: every cased letter of the code
// page to its capital, so names compare the same on every machine.
unsigned char FoldByte(unsigned char b);

std::string StripCR(std::string_view text);

// Removes bytes 0..32 from both ends.
std::string_view TrimBlanks(std::string_view text);

// Decimal or hexadecimal ("$", "x", "X", "0x", "0X") 32-bit integer; nullopt
// when the text is not one.
std::optional<std::int32_t> ParseInteger(std::string_view text);

std::string FormatInt32(std::int32_t value);

// 1-based position of the first needle in text; 0 when absent or empty.
std::size_t FindSubtext(std::string_view needle, std::string_view text);

}  // namespace varnel
