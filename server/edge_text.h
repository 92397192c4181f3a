// The editor speaks UTF-8; the compiler reads Windows-1251. Texts cross here,
// one character to one byte, so a byte offset of the compiler is a character
// count of the editor's text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp1251.h"
#include "text/utf8.h"  // AppendUtf8

namespace varnel {

// A character of the editor's text that Windows-1251 cannot hold; the
// compiler sees kForeignByte in its place.
struct ForeignChar {
  std::int32_t Offset = 0;
  char32_t Code = 0;
};
inline constexpr char kForeignByte = '?';

// Code points up to U+2122, the highest the code page holds, to their byte;
// 0 where the code page lacks one.
inline constexpr char32_t kHighestCp1251 = 0x2122;
inline constexpr auto kCp1251ByteOf = [] {
  std::array<unsigned char, kHighestCp1251 + 1> table{};
  for (int i = 0; i < 128; ++i) {
    const char32_t code = kCp1251High[i];
    if (code <= kHighestCp1251) table[code] = static_cast<unsigned char>(0x80 + i);
  }
  return table;
}();

struct Cp1251Text {
  std::string Bytes;
  std::vector<ForeignChar> Foreign;  // by offset
};

// Malformed UTF-8 is read as DecodeUtf8Lenient reads it: one U+FFFD, a
// foreign character, for each malformed sequence.
Cp1251Text EditorTextToCp1251(std::string_view utf8);
// One character of the editor's text added: its byte, or kForeignByte.
void AppendCp1251(Cp1251Text& text, char32_t code);

// A file as it lies on disk: its bytes are already the compiler's.
inline Cp1251Text DiskText(std::string bytes) { return {std::move(bytes), {}}; }

// Every malformed sequence (overlong forms and surrogates included) becomes
// U+FFFD as DecodeUtf8Lenient counts them; valid text comes back unchanged.
std::string ReplaceInvalidUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

// The number of bytes UTF-8 needs for a code point.
inline int Utf8Length(char32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

}  // namespace varnel
