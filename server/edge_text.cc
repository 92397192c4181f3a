/*
 * Turns UTF-8 into Windows-1251 bytes, with a mark for each character that has no byte, and checks
 * or repairs UTF-8. The loops handle ASCII themselves and leave the rest to DecodeUtf8Lenient,
 * which moves the index past what it read.
 */
#include "server/edge_text.h"

namespace varnel {

namespace {

constexpr std::string_view kEncodedReplacement = "\xEF\xBF\xBD";

}  // namespace

void AppendCp1251(Cp1251Text& text, char32_t code) {
  if (code < 0x80) {
    text.Bytes += static_cast<char>(code);
    return;
  }
  // The range check keeps the index inside the table. Zero can mean "no byte" because NUL was
  // already added as ASCII.
  const unsigned char byte = code <= kHighestCp1251 ? kCp1251ByteOf[code] : 0;
  if (byte != 0) {
    text.Bytes += static_cast<char>(byte);
    return;
  }
  // The mark goes in before the byte, so the size is still that byte's offset.
  text.Foreign.push_back({static_cast<std::int32_t>(text.Bytes.size()), code});
  text.Bytes += kForeignByte;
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
    // A malformed sequence and a real U+FFFD decode alike; only the bytes read tell them apart, EF
    // BF BD against, say, a lone FF.
    if (DecodeUtf8Lenient(bytes, i) == kReplacementCharacter && bytes.substr(start, i - start) != kEncodedReplacement) {
      return false;
    }
  }
  return true;
}

Cp1251Text EditorTextToCp1251(std::string_view utf8) {
  Cp1251Text text;
  text.Bytes.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      text.Bytes += static_cast<char>(lead);
      ++i;
      continue;
    }
    AppendCp1251(text, DecodeUtf8Lenient(utf8, i));
  }
  return text;
}

}  // namespace varnel
