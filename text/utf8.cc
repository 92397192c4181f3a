/*
 * Encodes code points as UTF-8 and, with the header's decoder, repairs or checks whole strings.
 * Both walks end on any input because DecodeUtf8Lenient moves the index on by at least one byte.
 */
#include "text/utf8.h"

namespace varnel {

namespace {

constexpr std::string_view kEncodedReplacement = "\xEF\xBF\xBD";

}  // namespace

// The range of code is not checked: callers pass no surrogate and nothing above U+10FFFF.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // U+0416 gives 0xC0 | 0x10 and 0x80 | 0x16, the bytes D0 96.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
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

std::string ReplaceInvalidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Plain ASCII runs are copied as they are.
    std::size_t run = i;
    while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
    out.append(bytes.substr(i, run - i));
    i = run;
    // A valid sequence encodes back to its own bytes.
    if (i < bytes.size()) AppendUtf8(out, DecodeUtf8Lenient(bytes, i));
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    // U+FFFD may also be written out in valid text, so the bytes consumed decide: EF BF BD passes,
    // while a lone FF decodes to the same character and fails.
    if (DecodeUtf8Lenient(bytes, i) == kReplacementCharacter && bytes.substr(start, i - start) != kEncodedReplacement) {
      return false;
    }
  }
  return true;
}

}  // namespace varnel
