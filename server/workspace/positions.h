// Byte offsets of the compiler to LSP positions and back. The protocol counts
// lines ended by LF, CR LF or a lone CR (the compiler counts LF only, so its
// line numbers are never used here) and characters in UTF-16 code units, or
// in UTF-8 bytes when the client offers that.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/cp1251.h"

namespace varnel {

enum class PositionEncoding { Utf16, Utf8 };

struct Position {
  std::int32_t Line = 0;
  std::int32_t Character = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

struct Range {
  Position Start;
  Position End;
  friend bool operator==(const Range&, const Range&) = default;
};

// The lines of one Windows-1251 text, each byte standing for one character
// of the editor's text.
class LineMap {
 public:
  LineMap(const Cp1251Text& text, PositionEncoding encoding);
  LineMap(Cp1251Text&&, PositionEncoding) = delete;  // it keeps a reference

  Position PositionOf(std::int32_t offset) const;
  // A place past a line's end is its end; past the last line, the text's end.
  std::int32_t OffsetOf(Position position) const;

 private:
  std::int32_t Units(std::int32_t begin, std::int32_t end) const;

  const Cp1251Text& text_;
  PositionEncoding encoding_;
  std::vector<std::int32_t> starts_;
};

// The byte offset in a UTF-8 text of a position, for edits the editor sends
// in its own terms. Clamped as OffsetOf is.
std::size_t Utf8OffsetOf(std::string_view utf8, Position position, PositionEncoding encoding);

}  // namespace varnel
