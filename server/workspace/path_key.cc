#include "server/workspace/path_key.h"

#include "text/utf8.h"

namespace varnel {

namespace {

// The upper case of a letter of the alphabets a modder's paths hold (Latin,
// Greek, Cyrillic), as Windows folds a name's case.
char32_t UpperCase(char32_t code) {
  if (code >= U'a' && code <= U'z') return code - 0x20;
  if (code >= 0xE0 && code <= 0xFE && code != 0xF7) return code - 0x20;
  if (code == 0xFF) return 0x178;
  if (code >= 0x100 && code <= 0x17F) {
    // Latin Extended-A: each capital followed by its small letter, the
    // capitals on even codes but from U+0139 to U+0148 and from U+0179 on.
    const bool shifted = (code >= 0x139 && code <= 0x148) || code >= 0x179;
    if (code == 0x131 || code == 0x138 || code == 0x149 || code == 0x17F) return code;
    if (shifted ? (code % 2 == 0) : (code % 2 == 1)) return code - 1;
    return code;
  }
  if (code >= 0x3B1 && code <= 0x3C9 && code != 0x3C2) return code - 0x20;
  if (code >= 0x430 && code <= 0x44F) return code - 0x20;
  if (code >= 0x450 && code <= 0x45F) return code - 0x50;
  if (code >= 0x460 && code <= 0x4FF && code % 2 == 1) return code - 1;
  return code;
}

}  // namespace

std::string PathKey(std::string_view utf8_path, PathStyle style) {
  if (style != PathStyle::Windows) return std::string(utf8_path);
  std::string key;
  key.reserve(utf8_path.size());
  for (std::size_t i = 0; i < utf8_path.size();) {
    const char32_t code = DecodeUtf8Lenient(utf8_path, i);
    AppendUtf8(key, code == U'/' ? U'\\' : UpperCase(code));
  }
  return key;
}

}  // namespace varnel
