/*
 * Converts between UTF-8 and Windows-1251 one code point at a time, with the header's tables
 * deciding each mapping; a character without a byte leaves both a placeholder and a note.
 */
#include "text/cp1251.h"

namespace varnel {

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) AppendUtf8(out, Cp1251ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

void AppendCp1251(Cp1251Text& text, char32_t code) {
  const int byte = UnicodeToCp1251(code);
  if (byte >= 0) {
    text.Bytes += static_cast<char>(byte);
    return;
  }
  // The size is read before the placeholder is appended, so Offset is that byte's own index: "a"
  // and then U+4E2D gives Offset 1.
  text.Foreign.push_back({static_cast<std::int32_t>(text.Bytes.size()), code});
  text.Bytes += kForeignByte;
}

Cp1251Text Utf8ToCp1251Text(std::string_view utf8) {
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

std::string Utf8ToCp1251(std::string_view utf8) { return Utf8ToCp1251Text(utf8).Bytes; }

}  // namespace varnel
