/*
 * Writes a JSON string by hand, byte by byte for ASCII and one decoded character at a time for the
 * rest.
 */
#include "server/protocol/json_text.h"

#include "text/utf8.h"

namespace varnel {

void AppendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The decoder has to advance i itself, since this branch skips the increment below.
    if (c >= 0x80) {
      AppendUtf8(out, DecodeUtf8Lenient(utf8, i));  // a valid sequence encodes back to itself
      continue;
    }
    ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace varnel
