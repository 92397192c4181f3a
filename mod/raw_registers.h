// Registers written raw in ERM text: "v402" inside a command "!!...;",
// "!?...;", "!#...;" or "!$...;", outside its "^...^" strings. Text outside
// the commands is comment, and a lower-case letter or a digit in front of the
// kind letter makes it part of a longer word ("vv5", "ev1"), not a register.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/pair_analysis.h"

namespace varnel {

struct RawRegister {
  unsigned char Kind = 'v';  // v, w, z, y, x or e
  std::int32_t Number = 0;   // z and y may be negative
  ByteSpan Span;             // the letter and the digits
};

// skip: stretches that are no ERM text of the script's own (its references
// and "~" declarations), in order and not overlapping; the scan steps over
// them without leaving a command or a string.
std::vector<RawRegister> FindRawRegisters(std::string_view script, const std::vector<ByteSpan>& skip = {});

// A pair's own constructs in its script, its references and "~"
// declarations, in order: what FindRawRegisters steps over.
std::vector<ByteSpan> OwnConstructs(const PairAnalysis& analysis);

}  // namespace varnel
