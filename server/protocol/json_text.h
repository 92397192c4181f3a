// JSON text read and written by hand: strings written straight into a
// string, for answers too large to build as a tree first (the completion
// list of every declared variable), and the \u escapes of what a client sent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/hex.h"

namespace varnel {

// The UTF-16 unit of the escape \uXXXX at json[i] (the backslash), or -1
// when none stands there.
constexpr int EscapedUnit(std::string_view json, std::size_t i) {
  if (i + 6 > json.size() || json[i] != '\\' || json[i + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int digit = HexDigitValue(json[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}
constexpr bool IsHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A JSON string of utf8, quotes included, escaped as the JSON library dumps
// it; malformed UTF-8 becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace varnel
