/*
 * Converts whole strings between Windows-1251 and UTF-8, one character at a time through the table
 * in the header.
 */
#include "text/cp1251.h"

#include "text/utf8.h"

namespace varnel {

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) AppendUtf8(out, Cp1251ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const auto* data = reinterpret_cast<const char8_t*>(utf8.data());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const int byte = UnicodeToCp1251(DecodeUtf8(data, utf8.size(), i));
    // Malformed UTF-8 ends here too: it decodes to U+FFFD, for which the lookup gives -1.
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

}  // namespace varnel
