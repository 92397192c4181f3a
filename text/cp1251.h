// Windows-1251, the one encoding of every text the programs handle.
//
// Sources are UTF-8; Cp1251Literal turns a UTF-8 literal into its
// Windows-1251 bytes at compile time, so the program holds exactly the bytes
// the user's files and messages use, whatever compiler builds it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// The Windows-1251 byte of a code point, or -1 when the code page lacks it.
inline constexpr int UnicodeToCp1251(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  for (int i = 0; i < 128; ++i) {
    if (kCp1251High[i] == code && code != 0xFFFD) return 0x80 + i;
  }
  return -1;
}

// Decodes one UTF-8 sequence at text[i], advancing i; malformed input yields
// U+FFFD for one byte.
constexpr char32_t DecodeUtf8(const char8_t* text, std::size_t size, std::size_t& i) {
  const unsigned lead = text[i];
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
  if (extra == 0) {
    ++i;
    return lead;
  }
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= size) {
    ++i;
    return 0xFFFD;
  }
  char32_t code = lead & (0x3Fu >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned next = text[i + static_cast<std::size_t>(k)];
    if ((next >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return code;
}

// A Windows-1251 text made at compile time from a UTF-8 literal; a character
// that the code page lacks is a compile error.
template <std::size_t N>
struct Cp1251Literal {
  char bytes[N] = {};
  std::size_t size = 0;

  consteval Cp1251Literal(const char8_t (&utf8)[N]) {
    std::size_t i = 0;
    while (i < N - 1) {
      const int byte = UnicodeToCp1251(DecodeUtf8(utf8, N - 1, i));
      if (byte < 0) throw "character outside Windows-1251";
      bytes[size++] = static_cast<char>(byte);
    }
  }
  constexpr operator std::string_view() const { return {bytes, size}; }
  constexpr std::string_view view() const { return {bytes, size}; }
};

// Runtime conversions, for the edges (terminal, message box, tests).
std::string Cp1251ToUtf8(std::string_view text);
// Characters the code page lacks become "?".
std::string Utf8ToCp1251(std::string_view utf8);

}  // namespace varnel
