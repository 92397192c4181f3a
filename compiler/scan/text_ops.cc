/*
 * Converts between text and 32-bit integers, and prepares text by upper-casing names and dropping
 * carriage returns. Number parsing tries a short decimal path first and starts over with the full
 * rules if that fails. Both directions compute in unsigned arithmetic, where the smallest int32
 * has a magnitude and a wrap is defined.
 */
#include "compiler/scan/text_ops.h"

namespace varnel {

namespace {

bool IsHexDigit(unsigned char b) { return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F'); }

// Expects a hex digit. Setting bit 0x20 folds the case: "B" becomes "b", giving 11.
std::uint32_t HexValue(unsigned char b) {
  if (b <= '9') return b - '0';
  return (b | 0x20u) - 'a' + 10;
}

}  // namespace

void UpperName(std::string& text) {
  for (char& c : text) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
}

std::string UpperNameOf(std::string_view text) {
  std::string name(text);
  UpperName(name);
  return name;
}

std::string StripCR(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// Takes leading spaces, one sign, then decimal digits, or hex ones after "$", "x" or "0x"; " -$10"
// is -16. Anything else, trailing spaces included, gives nullopt.
std::optional<std::int32_t> ParseInteger(std::string_view text) {
  // Most numbers are a few decimal digits: one look at each byte, before
  // the search for a NUL and the signs and prefixes.
  if (text.size() - 1 < 9) {
    // An empty text wraps the size test and skips this path. Nine digits cannot overflow.
    std::uint32_t value = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
      const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    if (i == text.size()) return static_cast<std::int32_t>(value);
  }
  // The text ends at its first NUL byte.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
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
  if (i == n) return std::nullopt;
  if (hex) {
    std::uint32_t value = 0;
    for (; i < n; ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      // Above this bound another digit would shift bits out; leading zeros do no harm.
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
    // Up to this bound the next step gives at most 2147483649, which still fits, so the exact
    // limit can wait until after the loop.
    if (b < '0' || b > '9' || value > 214748364u) return std::nullopt;
    value = value * 10 + (b - '0');
  }
  if (value > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

// Needs room for 11 bytes, as in "-2147483648"; writes no NUL and returns the end.
char* WriteInt32(char* to, std::int32_t value) {
  char digits[11];
  char* p = digits + sizeof digits;
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  for (; p != digits + sizeof digits; ++p) *to++ = *p;
  return to;
}

std::string FormatInt32(std::int32_t value) {
  char text[11];
  return std::string(text, static_cast<std::size_t>(WriteInt32(text, value) - text));
}

}  // namespace varnel
