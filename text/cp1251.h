// Windows-1251, the one encoding of every text the programs handle.
//
// Sources are UTF-8; Cp1251Literal turns a UTF-8 literal into its
// Windows-1251 bytes at compile time, so the program holds exactly the bytes
// the user's files and messages use, whatever compiler builds it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/utf8.h"

namespace varnel {

// Unicode code points of the bytes 0x80..0xFF; 0x98 has none and maps to
// U+FFFD, the replacement character.
inline constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

inline constexpr char32_t Cp1251ToUnicode(unsigned char byte) {
  return byte < 0x80 ? char32_t{byte} : char32_t{kCp1251High[byte - 0x80]};
}

// Code points up to U+2122, the highest the code page holds, to their byte;
// 0 where the code page lacks one (and for U+0000, which is byte 0).
inline constexpr char32_t kHighestCp1251 = 0x2122;
inline constexpr auto kCp1251ByteOf = [] {
  std::array<unsigned char, kHighestCp1251 + 1> table{};
  for (int i = 0; i < 128; ++i) {
    const char32_t code = kCp1251High[i];
    if (code <= kHighestCp1251) table[code] = static_cast<unsigned char>(0x80 + i);
  }
  for (int i = 0; i < 0x80; ++i) table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
  return table;
}();

// The Windows-1251 byte of a code point, or -1 when the code page lacks it
// (U+FFFD included: 0x98 only stands for it).
inline constexpr int UnicodeToCp1251(char32_t code) {
  if (code == 0) return 0;
  const unsigned char byte = code <= kHighestCp1251 ? kCp1251ByteOf[code] : 0;
  return byte == 0 ? -1 : byte;
}

// A Windows-1251 text made at compile time from a UTF-8 literal; a character
// that the code page lacks, or malformed UTF-8, is a compile error.
template <std::size_t N>
struct Cp1251Literal {
  char bytes[N] = {};
  std::size_t size = 0;

  consteval Cp1251Literal(const char8_t (&utf8)[N]) {
    char chars[N] = {};
    for (std::size_t k = 0; k < N; ++k) chars[k] = static_cast<char>(utf8[k]);
    const std::string_view text(chars, N - 1);
    std::size_t i = 0;
    while (i < text.size()) {
      const int byte = UnicodeToCp1251(DecodeUtf8Lenient(text, i));
      if (byte < 0) throw "character outside Windows-1251";
      bytes[size++] = static_cast<char>(byte);
    }
  }
  constexpr operator std::string_view() const { return {bytes, size}; }
  constexpr std::string_view view() const { return {bytes, size}; }
};

// A character of a UTF-8 text that Windows-1251 cannot hold: the converted
// text has kForeignByte in its place.
struct ForeignChar {
  std::int32_t Offset = 0;
  char32_t Code = 0;
};
inline constexpr char kForeignByte = '?';

// A text in Windows-1251, one byte a character of the UTF-8 it came from, so
// a byte offset in it is a character count of the UTF-8; what the code page
// lacks is listed, by offset.
struct Cp1251Text {
  std::string Bytes;
  std::vector<ForeignChar> Foreign;
};

// A text that is Windows-1251 already, as a file on disk is: nothing foreign.
inline Cp1251Text DiskText(std::string bytes) { return {std::move(bytes), {}}; }

// One character added: its byte, or kForeignByte and a note in Foreign.
void AppendCp1251(Cp1251Text& text, char32_t code);

// The conversions of the edges (terminal, message box, editor, tests). UTF-8
// to Windows-1251 is one loop with utf8.h's rule for malformed input: each
// malformed sequence is one U+FFFD, which the code page lacks, so it becomes
// one kForeignByte ("?") like every other character the code page lacks.
std::string Cp1251ToUtf8(std::string_view text);
Cp1251Text Utf8ToCp1251Text(std::string_view utf8);
// The bytes of Utf8ToCp1251Text alone.
std::string Utf8ToCp1251(std::string_view utf8);

}  // namespace varnel
