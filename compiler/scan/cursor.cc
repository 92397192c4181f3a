#include "compiler/scan/cursor.h"

#include <cstring>

namespace varnel {

void InitCursor(SourceCursor& cursor, const char* data, std::int32_t size, unsigned char delimiter) {
  cursor.Data = data;
  cursor.Size = size;
  cursor.Delimiter = delimiter;
  cursor.Position = 0;
  cursor.Line = 1;
}

SeekResult SeekToken(SourceCursor& cursor, const ByteSet& skip_set, std::string_view expected, bool stop_on_mismatch) {
  const std::size_t length = expected.size();
  std::size_t k = 0;  // 0-based index of the next byte of expected to match
  bool read_any = false;
  unsigned char last = 0;
  while (cursor.Position < cursor.Size) {
    const unsigned char b = cursor.Peek();
    ++cursor.Position;
    read_any = true;
    last = b;
    if (b == cursor.Delimiter) ++cursor.Line;
    if (skip_set.Contains(b)) continue;
    if (length == 0) return kSeekMatched;
    // Plain restart: the byte is compared with the first byte only.
    if (b != static_cast<unsigned char>(expected[k])) k = 0;
    if (b == static_cast<unsigned char>(expected[k])) {
      if (++k == length) return kSeekMatched;
      continue;
    }
    if (stop_on_mismatch) {
      --cursor.Position;
      if (b == cursor.Delimiter) --cursor.Line;
      return b;
    }
  }
  // Running out gives back a final delimiter, so the last line stays current.
  if (read_any && last == cursor.Delimiter) {
    --cursor.Position;
    --cursor.Line;
  }
  return kSeekEnd;
}

ReadOutcome ReadUntil(SourceCursor& cursor, const ByteSet& stop_set, const ByteSet& error_set) {
  const std::int32_t start = cursor.Position;
  // One test per ordinary byte; only the bytes of the sets and the
  // delimiter need a closer look.
  ByteSet notable = stop_set | error_set;
  notable.Add(cursor.Delimiter);
  const char* const data = cursor.Data;
  const std::int32_t size = cursor.Size;
  std::int32_t position = cursor.Position;
  for (; position < size; ++position) {
    const auto b = static_cast<unsigned char>(data[position]);
    if (!notable.Contains(b)) continue;
    if (error_set.Contains(b)) {
      cursor.Position = position;
      return {ReadKind::ForbiddenByte, b, {}};
    }
    if (b == cursor.Delimiter) ++cursor.Line;
    if (stop_set.Contains(b)) {
      cursor.Position = position + 1;
      return {ReadKind::Text, 0, {data + start, static_cast<std::size_t>(position - start)}};
    }
  }
  cursor.Position = position;
  return {};
}

bool SkipLine(SourceCursor& cursor) {
  const void* found = cursor.Position < cursor.Size
                          ? std::memchr(cursor.Data + cursor.Position, cursor.Delimiter,
                                        static_cast<std::size_t>(cursor.Size - cursor.Position))
                          : nullptr;
  if (found == nullptr) {
    cursor.Position = cursor.Size;
    return false;
  }
  cursor.Position = static_cast<std::int32_t>(static_cast<const char*>(found) - cursor.Data) + 1;
  ++cursor.Line;
  return true;
}

}  // namespace varnel
