// UTF-8, the encoding of the Linux terminal, of Linux file names and of the
// editor's texts.
//
// Malformed input has one rule everywhere: where no valid sequence starts
// (overlong forms, surrogates and code points above U+10FFFF are not valid),
// the longest start of one, at least one byte, is one U+FFFD. That is the
// Unicode standard's "maximal subpart" practice, which editors' own decoders
// follow, so a count of replacement characters here is the editor's count.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnel {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t code);

// The number of bytes UTF-8 needs for a code point.
constexpr int Utf8Length(char32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

// Decodes the UTF-8 sequence at text[i] and moves i behind it; malformed
// input as the rule above says.
constexpr char32_t DecodeUtf8Lenient(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    ++i;
    return kReplacementCharacter;
  }
  char32_t code = lead & (0x7Fu >> length);
  std::size_t k = i + 1;
  for (int n = 1; n < length; ++n, ++k) {
    const unsigned next = k < text.size() ? byte(k) : 0;
    if (next < (n == 1 ? low : 0x80u) || next > (n == 1 ? high : 0xBFu)) {
      i = k;
      return kReplacementCharacter;
    }
    code = (code << 6) | (next & 0x3F);
  }
  i = k;
  return code;
}

// Every malformed sequence becomes U+FFFD; valid text comes back unchanged.
std::string ReplaceInvalidUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

}  // namespace varnel
