// The UTF-16 of the wide Windows API, converted by our own code: no system
// call, no code page.
#include "text/native_path.h"

#include "text/cp1251.h"
#include "text/utf8.h"

namespace varnel {

namespace {

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point at units[i], moving i behind it; a lone surrogate is U+FFFD.
char32_t DecodeUtf16(const PathString& units, std::size_t& i) {
  const char32_t unit = static_cast<char16_t>(units[i++]);
  if (IsHighSurrogate(unit) && i < units.size() && IsLowSurrogate(static_cast<char16_t>(units[i]))) {
    const char32_t low = static_cast<char16_t>(units[i++]);
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  return IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacementCharacter : unit;
}

}  // namespace

NativePath NativePath::FromUtf8(std::string_view utf8) {
  PathString units;
  units.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t code = DecodeUtf8Lenient(utf8, i);
    if (code < 0x10000) {
      units += static_cast<wchar_t>(code);
    } else {
      units += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      units += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return NativePath(std::move(units));
}

std::string NativePath::Utf8() const {
  std::string out;
  out.reserve(units_.size());
  for (std::size_t i = 0; i < units_.size();) AppendUtf8(out, DecodeUtf16(units_, i));
  return out;
}

std::string NativePath::MessageBytes() const {
  std::string out;
  out.reserve(units_.size());
  for (std::size_t i = 0; i < units_.size();) {
    const int byte = UnicodeToCp1251(DecodeUtf16(units_, i));
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

}  // namespace varnel
