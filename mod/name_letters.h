// Two traps in the letters of a text that the compiler lets through: a name
// that mixes Latin and Cyrillic letters ("BОNUS" with a Cyrillic О reads the
// same and is another name), and a file saved as UTF-8 without a byte-order
// mark, whose every Cyrillic letter reaches the game as two wrong ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

struct StrayLetter {
  std::int32_t Offset = 0;  // in the name
  bool Cyrillic = false;    // the stray one is Cyrillic among Latin ones, or the other way
  char LookAlike = 0;       // the letter of the other alphabet it looks like; 0 for none
};

// In each word of a name (a run of letters) that holds both alphabets, the
// letters of the smaller one (the Cyrillic ones on a tie); empty when every
// word keeps to one alphabet, as "КВЕСТ_GOLD" does.
std::vector<StrayLetter> StrayLetters(std::string_view name);

// The offset of the first multi-byte sequence of a text that is valid UTF-8
// throughout, holds one and does not start with a byte-order mark; nullopt
// for any other text.
std::optional<std::int32_t> Utf8WithoutMark(std::string_view text);

}  // namespace varnel
