#include "server/edge_text.h"

#include <array>

#include "text/cp1251.h"

namespace varnel {

namespace {

// Code points up to U+2122, the highest the code page holds, to their byte;
// 0 where the code page lacks one.
constexpr char32_t kHighestCp1251 = 0x2122;
constexpr auto kReverse = [] {
  std::array<unsigned char, kHighestCp1251 + 1> table{};
  for (int i = 0; i < 128; ++i) {
    const char32_t code = kCp1251High[i];
    if (code <= kHighestCp1251) table[code] = static_cast<unsigned char>(0x80 + i);
  }
  return table;
}();

// Length of the valid sequence at text[i], or 0 when it is malformed.
std::size_t ValidSequence(std::string_view text, std::size_t i, char32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned lead = byte(0);
  std::size_t length = 0;
  char32_t lowest = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, lowest = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, lowest = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, lowest = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(k) & 0x3F);
  }
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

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
    if (i == bytes.size()) break;
    char32_t code = 0;
    const std::size_t length = ValidSequence(bytes, i, code);
    if (length == 0) {
      AppendUtf8(out, 0xFFFD);
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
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
    char32_t code = 0;
    const std::size_t length = ValidSequence(bytes, i, code);
    if (length == 0) return false;
    i += length;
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
    char32_t code = 0xFFFD;
    const std::size_t length = ValidSequence(utf8, i, code);
    i += length == 0 ? 1 : length;
    const unsigned char byte = code <= kHighestCp1251 ? kReverse[code] : 0;
    if (byte == 0 || length == 0) {
      text.Foreign.push_back({static_cast<std::int32_t>(text.Bytes.size()), length == 0 ? char32_t{0xFFFD} : code});
      text.Bytes += kForeignByte;
    } else {
      text.Bytes += static_cast<char>(byte);
    }
  }
  return text;
}

}  // namespace varnel
