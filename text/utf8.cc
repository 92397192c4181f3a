/*
 * Encodes and decodes single code points. The decoder finds the sequence's length and the allowed
 * range of its second byte from the lead byte, then takes continuation bytes until the sequence is
 * complete or one doesn't fit.
 */
#include "text/utf8.h"

namespace varnel {

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // For example, U+2116 becomes E2 84 96.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

char32_t DecodeUtf8Lenient(std::string_view text, std::size_t& i) {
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
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and
  // 4.
  char32_t code = lead & (0x7Fu >> length);
  std::size_t k = i + 1;
  for (int n = 1; n < length; ++n, ++k) {
    // The end of the text reads as 0, which is below every allowed range, so a cut sequence fails
    // like a wrong byte.
    const unsigned next = k < text.size() ? byte(k) : 0;
    if (next < (n == 1 ? low : 0x80u) || next > (n == 1 ? high : 0xBFu)) {
      // The byte that didn't fit is left for the next call: E2 82 7A gives one U+FFFD, then "z".
      // As k is at least i + 1, the caller's loop still advances.
      i = k;
      return kReplacementCharacter;
    }
    code = (code << 6) | (next & 0x3F);
  }
  i = k;
  return code;
}

}  // namespace varnel
