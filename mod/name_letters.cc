#include "mod/name_letters.h"

namespace varnel {

namespace {

bool IsLatin(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The Cyrillic letters of Windows-1251: А..я, Ё ё and the letters of the
// other Cyrillic alphabets (Ђ Ѓ Љ Њ Ќ Ћ Џ ђ ѓ љ њ ќ ћ џ Ў ў Ј Ґ Є Ї І і ґ ј Ѕ ѕ є ї).
bool IsCyrillic(unsigned char c) {
  if (c >= 0xC0) return true;
  switch (c) {
    case 0x80:
    case 0x81:
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8D:
    case 0x8E:
    case 0x8F:
    case 0x90:
    case 0x9A:
    case 0x9C:
    case 0x9D:
    case 0x9E:
    case 0x9F:
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA5:
    case 0xA8:
    case 0xAA:
    case 0xAF:
    case 0xB2:
    case 0xB3:
    case 0xB4:
    case 0xB8:
    case 0xBA:
    case 0xBC:
    case 0xBD:
    case 0xBE:
    case 0xBF: return true;
    default: return false;
  }
}

// Pairs of letters that look alike: the Cyrillic byte and the Latin letter.
constexpr unsigned char kLookAlikes[][2] = {
    {0xC0, 'A'}, {0xC2, 'B'}, {0xC5, 'E'}, {0xCA, 'K'}, {0xCC, 'M'}, {0xCD, 'H'}, {0xCE, 'O'}, {0xD0, 'P'},
    {0xD1, 'C'}, {0xD2, 'T'}, {0xD3, 'Y'}, {0xD5, 'X'}, {0xE0, 'a'}, {0xE5, 'e'}, {0xEE, 'o'}, {0xF0, 'p'},
    {0xF1, 'c'}, {0xF3, 'y'}, {0xF5, 'x'}, {0xA8, 'E'}, {0xB8, 'e'}, {0xB2, 'I'}, {0xB3, 'i'}, {0xA3, 'J'},
    {0xBC, 'j'}, {0xBD, 'S'}, {0xBE, 's'}, {0xAF, 'I'}, {0xBF, 'i'}};

char LookAlikeOf(unsigned char c, bool cyrillic) {
  for (const auto& pair : kLookAlikes) {
    if (cyrillic && pair[0] == c) return static_cast<char>(pair[1]);
    if (!cyrillic && pair[1] == c) return static_cast<char>(pair[0]);
  }
  return 0;
}

}  // namespace

std::vector<StrayLetter> StrayLetters(std::string_view name) {
  std::vector<StrayLetter> stray;
  // Word by word: "КВЕСТ_GOLD" joins two words of two languages on purpose.
  std::size_t begin = 0;
  while (begin < name.size()) {
    const auto letter = [&](std::size_t i) {
      const auto c = static_cast<unsigned char>(name[i]);
      return IsLatin(c) || IsCyrillic(c);
    };
    while (begin < name.size() && !letter(begin)) ++begin;
    std::size_t end = begin;
    int latin = 0;
    int cyrillic = 0;
    for (; end < name.size() && letter(end); ++end) {
      (IsLatin(static_cast<unsigned char>(name[end])) ? latin : cyrillic) += 1;
    }
    if (latin > 0 && cyrillic > 0) {
      const bool stray_cyrillic = cyrillic <= latin;
      for (std::size_t i = begin; i < end; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (stray_cyrillic ? IsCyrillic(c) : IsLatin(c)) {
          stray.push_back({static_cast<std::int32_t>(i), stray_cyrillic, LookAlikeOf(c, stray_cyrillic)});
        }
      }
    }
    begin = end;
  }
  return stray;
}

std::optional<std::int32_t> Utf8WithoutMark(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  std::optional<std::int32_t> first;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const std::size_t extra = lead >= 0xC2 && lead <= 0xDF   ? 1
                              : lead >= 0xE0 && lead <= 0xEF ? 2
                              : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                             : 0;
    if (extra == 0 || i + extra >= text.size()) return std::nullopt;
    std::uint32_t code = lead & (0x3Fu >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return std::nullopt;
    }
    if (!first) first = static_cast<std::int32_t>(i);
    i += extra + 1;
  }
  return first;
}

}  // namespace varnel
