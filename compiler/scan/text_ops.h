// Byte-string operations shared by the parsers. All work on single
// Windows-1251 bytes with our own tables, never the C locale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnel {

namespace detail {

constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
  for (std::size_t b = 'a'; b <= 'z'; ++b) table[b] = static_cast<unsigned char>(b - 32);
  for (std::size_t b = 224; b <= 255; ++b) table[b] = static_cast<unsigned char>(b - 32);
  table[184] = 168;  // small yo to capital yo
  return table;
}

constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table = MakeUpperTable();
  // The other cased letters of Windows-1251, small to capital:
  // ѓ ђ љ њ ќ ћ џ ў і ґ є ј ѕ ї.
  constexpr unsigned char kPairs[][2] = {{0x83, 0x81}, {0x90, 0x80}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
                                         {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xB3, 0xB2}, {0xB4, 0xA5},
                                         {0xBA, 0xAA}, {0xBC, 0xA3}, {0xBE, 0xBD}, {0xBF, 0xAF}};
  for (const auto& pair : kPairs) table[pair[0]] = pair[1];
  return table;
}

}  // namespace detail

// Upper-cases a-z, the small Cyrillic letters 224..255 and small yo, in place.
void UpperName(std::string& text);
// A copy of text, upper-cased as UpperName does: names as messages show them.
std::string UpperNameOf(std::string_view text);
inline constexpr std::array<unsigned char, 256> kUpperTable = detail::MakeUpperTable();
inline unsigned char UpperByte(unsigned char b) { return kUpperTable[b]; }

// The fixed case fold by which names compare: every cased letter of the code
// page to its capital, so names compare the same on every machine. Inline:
// every name lookup folds each byte.
inline constexpr std::array<unsigned char, 256> kFoldTable = detail::MakeFoldTable();
inline unsigned char FoldByte(unsigned char b) { return kFoldTable[b]; }

std::string StripCR(std::string_view text);

// Removes bytes 0..32 from both ends. Inline: the declaration file's fast
// path trims two texts an item.
inline std::string_view TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

// Decimal or hexadecimal ("$", "x", "X", "0x", "0X") 32-bit integer; nullopt
// when the text is not one.
std::optional<std::int32_t> ParseInteger(std::string_view text);

std::string FormatInt32(std::int32_t value);
// Writes the same text at to, at most eleven bytes, and gives its end.
char* WriteInt32(char* to, std::int32_t value);

}  // namespace varnel
