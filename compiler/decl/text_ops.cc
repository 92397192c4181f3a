/*
 * Maps bytes through two 256-entry tables built at compile time, then trims, parses, formats and
 * searches text without consulting a locale. The fold table starts as a copy of the upper-case one
 * and adds further letter pairs, so a change to the first reaches both. ParseInteger and
 * FormatInt32 do their arithmetic on unsigned magnitudes, which lets INT32_MIN pass through either
 * without signed overflow.
 */
#include "compiler/decl/text_ops.h"

#include <array>

namespace varnel {

namespace {

constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
  for (std::size_t b = 'a'; b <= 'z'; ++b) table[b] = static_cast<unsigned char>(b - 32);
  // The capitals sit 32 below, at 192..223: byte 0xE7 becomes 0xC7.
  for (std::size_t b = 224; b <= 255; ++b) table[b] = static_cast<unsigned char>(b - 32);
  // This pair is only 16 apart and lies outside the run above, so it needs its own entry.
  table[184] = 168;  // small yo to capital yo
  return table;
}

constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table = MakeUpperTable();
  // The other cased letters of Windows-1251, small to capital:
  // ѓ ђ љ њ ќ ћ џ ў і ґ є ј ѕ ї.
  constexpr unsigned char kPairs[][2] = {
      {0x83, 0x81}, {0x90, 0x80}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
      {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xB3, 0xB2}, {0xB4, 0xA5},
      {0xBA, 0xAA}, {0xBC, 0xA3}, {0xBE, 0xBD}, {0xBF, 0xAF}};
  // None of these small letters is changed by the upper table, so UpperByte and FoldByte differ on
  // exactly these fourteen bytes.
  for (const auto& pair : kPairs) table[pair[0]] = pair[1];
  return table;
}

constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();
constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

bool IsHexDigit(unsigned char b) {
  return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
}

// The byte must have passed IsHexDigit. Setting bit 0x20 merges the two cases: 'F' (0x46) becomes
// 'f' (0x66) and gives 15.
std::uint32_t HexValue(unsigned char b) {
  if (b <= '9') return b - '0';
  return (b | 0x20u) - 'a' + 10;
}

}  // namespace

unsigned char UpperByte(unsigned char b) { return kUpper[b]; }
unsigned char FoldByte(unsigned char b) { return kFold[b]; }

void UpperName(std::string& text) {
  // Where char is signed, a byte such as 0xE0 is negative and would index before the table without
  // the cast.
  for (char& c : text) c = static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
}

std::string StripCR(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  // The result is a view into text even when nothing is left, so its data pointer still tells a
  // position there.
  return text.substr(begin, end - begin);
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  // The text ends at its first NUL byte.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  // Spaces are skipped before the sign only; "- 5" fails at the digit test.
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with no digit behind it, such as "-", "$" or "0x", ends here, as does empty
  // text.
  if (i == n) return std::nullopt;
  if (hex) {
    std::uint32_t value = 0;
    for (; i < n; ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      // The bound is tested before the shift by one digit, so leading zeros cost nothing and
      // "$FFFFFFFF" is accepted, as -1.
      if (!IsHexDigit(b) || value > 0x0FFFFFFFu) return std::nullopt;
      value = value * 16 + HexValue(b);
    }
    // Two's complement, and a "-" negates with a 32-bit wrap.
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
  }
  std::uint32_t value = 0;
  for (; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // At the bound the next step gives at most 2147483649, which still fits 32 unsigned bits; the
    // exact limit is checked after the loop.
    if (b < '0' || b > '9' || value > 214748364u) return std::nullopt;
    value = value * 10 + (b - '0');
  }
  // The negative side reaches one further: "-2147483648" passes and "2147483648" does not.
  if (value > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::string FormatInt32(std::int32_t value) {
  // The longest result, "-2147483648", takes 11 bytes; digits are filled in from the back, lowest
  // first.
  char digits[12];
  char* p = digits + sizeof digits;
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // The body runs once even for zero, which gives "0" and not an empty string.
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  return std::string(p, static_cast<std::size_t>(digits + sizeof digits - p));
}

std::size_t FindSubtext(std::string_view needle, std::string_view text) {
  if (needle.empty() || needle.size() > text.size()) return 0;
  const std::size_t at = text.find(needle);
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace varnel
