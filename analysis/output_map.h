// From a place in a pair's output, as the game names it, back to the script
// byte that put it there, and from a script line to the output lines it
// became. Every byte of the output comes from one script byte: a plain byte
// from itself, each byte of an expansion from the first byte of its
// reference. Declarations, "~~", grave accents and what compaction drops
// leave nothing, so nothing maps to them.
//
// The map is built in memory from the texts and held to the compiler: the
// walk over the script emits by the pass's own rules, and every byte it
// emits must be the byte the compile put there, or there is no map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/pair_analysis.h"

namespace varnel {

// A place as the game counts it: the line is 1 plus the LF bytes in front,
// pos the bytes from the line's start, from 1; a CR is a byte like any.
struct GamePlace {
  std::int32_t Line = 1;
  std::int32_t Pos = 1;
};

// A place in the script: its byte offset, and the line and column from 1 (a
// Windows-1251 byte is one column, in the editor too).
struct ScriptPlace {
  std::int32_t Offset = 0;
  std::int32_t Line = 1;
  std::int32_t Column = 1;
  friend bool operator==(const ScriptPlace&, const ScriptPlace&) = default;
};

class OutputMap {
 public:
  // The map of the script's translation, or nullopt when the analysis has
  // an error or the walk does not yield exactly output.
  static std::optional<OutputMap> Build(const PairAnalysis& analysis, std::string_view script, std::string_view output);

  // The script byte behind the output byte at offset; nullopt past the end.
  std::optional<std::int32_t> ScriptOffset(std::int32_t output_offset) const;
  // The output offset of a game place; nullopt for a line or pos past the
  // end (a line's place is its bytes and its LF).
  std::optional<std::int32_t> OutputOffset(GamePlace place) const;
  std::optional<ScriptPlace> ScriptPlaceOf(GamePlace place) const;
  ScriptPlace PlaceOfOffset(std::int32_t script_offset) const;
  // The output lines, ascending, that bytes of the script line became.
  std::vector<std::int32_t> OutputLines(std::int32_t script_line) const;
  std::int32_t OutputLineCount() const { return static_cast<std::int32_t>(output_lines_.size()); }

 private:
  // A stretch of the output from one place of the script: a plain run maps
  // byte to byte, an expansion every byte to its reference's first byte. A
  // piece ends where the next begins.
  struct Piece {
    std::int32_t Output;
    std::int32_t Script;
    bool Expansion;
  };
  std::int32_t OutputLineOf(std::int32_t output_offset) const;

  std::vector<Piece> pieces_;
  std::vector<std::int32_t> output_lines_;  // the offset each line starts at
  std::vector<std::int32_t> script_lines_;
  std::int32_t output_size_ = 0;
  std::int32_t script_size_ = 0;
};

// The words every mapped place gives instead when the output is not what
// the sources compile to now.
std::string_view StaleOutputText();

// The map of a pair whose output on disk holds on_disk, or the Windows-1251
// text of why there is none: the output is older than the sources (also
// when they do not compile), or the walk went astray.
std::variant<OutputMap, std::string> MapPairOutput(std::string_view declarations, std::string_view script,
                                                   std::string_view on_disk);

}  // namespace varnel
