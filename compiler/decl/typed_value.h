// A variable's value: the kind letter and the number, kept also as written.
#pragma once

#include <cstdint>
#include <string_view>

namespace varnel {

struct TVar {
  unsigned char Kind = 0;  // 0 marks an invalid value
  std::int32_t Number = 0;
  std::string_view Text;  // the number exactly as declared: sign, prefix, zeros kept
};

// Splits "v25" into kind v and number 25; Kind 0 when the text is shorter
// than two bytes or its number does not parse.
TVar ParseTypedValue(std::string_view text);

}  // namespace varnel
