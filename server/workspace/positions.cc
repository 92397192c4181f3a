/*
 * Converts between byte offsets in a text and the editor's line and character positions, counted
 * in UTF-16 or UTF-8 units. LineMap records where each line starts when it is built; PositionOf
 * and OffsetOf then find the line and count units only inside it. Foreign characters take one byte
 * in the text, so their real width comes from the sorted marks. Utf8OffsetOf does the same job on
 * plain UTF-8, without a map, by walking the lines from the start.
 */
#include "server/workspace/positions.h"

#include <algorithm>
#include <cstring>

#include "text/cp1251.h"

namespace varnel {

namespace {

// In UTF-16 a character from U+10000 on takes a surrogate pair, hence 2.
std::int32_t ForeignUnits(char32_t code, PositionEncoding encoding) {
  if (encoding == PositionEncoding::Utf8) return Utf8Length(code);
  return code >= 0x10000 ? 2 : 1;
}

// A code page byte is one UTF-16 unit, but in UTF-8 a Cyrillic letter, one byte here, counts 2.
std::int32_t ByteUnits(unsigned char byte, PositionEncoding encoding) {
  if (encoding == PositionEncoding::Utf16 || byte < 0x80) return 1;
  return Utf8Length(Cp1251ToUnicode(byte));
}

// The end of the line starting at begin, before its line break.
std::size_t LineEnd(std::string_view text, std::size_t begin) {
  for (std::size_t i = begin; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') return i;
  }
  return text.size();
}

// The start of the next line after a line break at i.
std::size_t AfterBreak(std::string_view text, std::size_t i) {
  // CR LF is one break, while a lone CR or a lone LF is a break of its own.
  return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
}

}  // namespace

LineMap::LineMap(const Cp1251Text& text, PositionEncoding encoding) : text_(text), encoding_(encoding) {
  const std::string_view bytes = text.Bytes;
  // The first line starts at 0 even in an empty text, so starts_ is never empty.
  starts_.push_back(0);
  const char* data = bytes.data();
  const char* const stop = data + bytes.size();
  // The next LF is remembered, so a text of lone CRs is not searched again
  // and again to its end.
  const char* lf = nullptr;
  const char* at = data;
  while (at < stop) {
    if (lf == nullptr || lf < at) {
      lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(stop - at)));
      if (lf == nullptr) lf = stop;
    }
    // Looks for a CR only up to the next LF, so whichever break comes first is the hit. In
    // "ab\r\ncd" the CR at 2 is hit, AfterBreak skips both bytes, and the next line starts at 4.
    const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(lf - at)));
    const char* hit = cr ? cr : lf;
    // Neither a CR nor an LF is left, so the last line runs to the end of the text.
    if (hit == stop) break;
    at = data + AfterBreak(bytes, static_cast<std::size_t>(hit - data));
    starts_.push_back(static_cast<std::int32_t>(at - data));
  }
}

std::int32_t LineMap::Units(std::int32_t begin, std::int32_t end) const {
  const auto foreign_begin = std::lower_bound(text_.Foreign.begin(), text_.Foreign.end(), begin,
                                              [](const ForeignChar& f, std::int32_t o) { return f.Offset < o; });
  std::int32_t units = 0;
  if (encoding_ == PositionEncoding::Utf16) {
    units = end - begin;
  } else {
    for (std::int32_t i = begin; i < end; ++i) {
      units += ByteUnits(static_cast<unsigned char>(text_.Bytes[static_cast<std::size_t>(i)]), encoding_);
    }
  }
  // Replaced characters were counted as the byte that stands for them.
  for (auto f = foreign_begin; f != text_.Foreign.end() && f->Offset < end; ++f) {
    units += ForeignUnits(f->Code, encoding_) - ByteUnits(static_cast<unsigned char>(kForeignByte), encoding_);
  }
  return units;
}

Position LineMap::PositionOf(std::int32_t offset) const {
  offset = std::clamp(offset, 0, static_cast<std::int32_t>(text_.Bytes.size()));
  // The first start beyond the offset belongs to the next line, so the one before it is the
  // offset's line. As starts_ begins with 0 and the offset is not negative, line is at least 0.
  const auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto line = static_cast<std::int32_t>(next - starts_.begin() - 1);
  const std::int32_t start = starts_[static_cast<std::size_t>(line)];
  // An offset between a CR and its LF counts as the line's end.
  const auto end = static_cast<std::int32_t>(LineEnd(text_.Bytes, static_cast<std::size_t>(start)));
  // With "ab\r\ncd", offset 3 lies between CR and LF; the line ends at 2, so the position is {0,
  // 2}.
  return {line, Units(start, std::min(offset, end))};
}

std::int32_t LineMap::OffsetOf(Position position) const {
  if (position.Line < 0) return 0;
  // A line past the last one means the end of the text, so a range that reaches too far is cut
  // there.
  if (static_cast<std::size_t>(position.Line) >= starts_.size()) return static_cast<std::int32_t>(text_.Bytes.size());
  const std::int32_t start = starts_[static_cast<std::size_t>(position.Line)];
  const auto end = static_cast<std::int32_t>(LineEnd(text_.Bytes, static_cast<std::size_t>(start)));
  // Without foreign characters each byte is one UTF-16 unit, so the offset is plain arithmetic and
  // the walk below is not needed.
  if (encoding_ == PositionEncoding::Utf16 && text_.Foreign.empty()) {
    return start + std::clamp(position.Character, 0, end - start);
  }
  std::int32_t units = 0;
  std::int32_t offset = start;
  auto foreign = std::lower_bound(text_.Foreign.begin(), text_.Foreign.end(), start,
                                  [](const ForeignChar& f, std::int32_t o) { return f.Offset < o; });
  while (offset < end) {
    std::int32_t width = 0;
    if (foreign != text_.Foreign.end() && foreign->Offset == offset) {
      width = ForeignUnits(foreign->Code, encoding_);
      ++foreign;
    } else {
      width = ByteUnits(static_cast<unsigned char>(text_.Bytes[static_cast<std::size_t>(offset)]), encoding_);
    }
    // A place inside a character is taken as the character's start.
    if (units + width > position.Character) break;
    units += width;
    ++offset;
  }
  return offset;
}

std::size_t Utf8OffsetOf(std::string_view utf8, Position position, PositionEncoding encoding) {
  if (position.Line < 0) return 0;
  std::size_t start = 0;
  for (std::int32_t line = 0; line < position.Line; ++line) {
    const std::size_t end = LineEnd(utf8, start);
    // The text has fewer lines than asked for, so the answer is its end, as in OffsetOf.
    if (end == utf8.size()) return utf8.size();
    start = AfterBreak(utf8, end);
  }
  const std::size_t end = LineEnd(utf8, start);
  std::size_t offset = start;
  std::int32_t units = 0;
  while (offset < end) {
    const auto lead = static_cast<unsigned char>(utf8[offset]);
    // The length is read from the lead byte alone; the bytes after it are not looked at. A
    // four-byte character counts 2 in UTF-16, the others 1.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::int32_t width =
        encoding == PositionEncoding::Utf8 ? static_cast<std::int32_t>(length) : (length == 4 ? 2 : 1);
    if (units + width > position.Character) break;
    units += width;
    // A character cut short at the line's end must not carry the offset over the line break.
    offset = std::min(offset + length, end);
  }
  return offset;
}

}  // namespace varnel
