// The cursor over a loaded file and the scanning primitives every parser is
// built from. Primitives report end of data, a forbidden byte or a mismatch
// as results; only the parsers turn them into errors.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace varnel {

// A set of byte values 0..255.
class ByteSet {
 public:
  constexpr ByteSet() = default;
  constexpr ByteSet(std::initializer_list<unsigned char> bytes) {
    for (const unsigned char b : bytes) Add(b);
  }
  constexpr void Add(unsigned char b) { bits_[b >> 6] |= std::uint64_t{1} << (b & 63); }
  constexpr bool Contains(unsigned char b) const { return (bits_[b >> 6] >> (b & 63)) & 1; }
  constexpr ByteSet operator|(const ByteSet& other) const {
    ByteSet both;
    for (std::size_t i = 0; i < bits_.size(); ++i) both.bits_[i] = bits_[i] | other.bits_[i];
    return both;
  }

 private:
  std::array<std::uint64_t, 4> bits_{};
};

inline constexpr unsigned char kLF = 10;
inline constexpr unsigned char kCR = 13;
inline constexpr unsigned char kSpace = 32;

struct SourceCursor {
  const char* Data = nullptr;
  std::int32_t Size = 0;
  unsigned char Delimiter = kLF;
  std::int32_t Position = 0;  // 0-based index of the next byte to read
  std::int32_t Line = 1;      // 1 + delimiters before Position

  bool AtEnd() const { return Position >= Size; }
  unsigned char Peek() const { return static_cast<unsigned char>(Data[Position]); }
};

// Result of SeekToken: kSeekEnd, kSeekMatched, or the offending byte 0..255.
using SeekResult = std::int32_t;
inline constexpr SeekResult kSeekEnd = -1;
inline constexpr SeekResult kSeekMatched = 256;

enum class ReadKind { EndOfData, ForbiddenByte, Text };

struct ReadOutcome {
  ReadKind Kind = ReadKind::EndOfData;
  unsigned char Byte = 0;  // for ForbiddenByte
  std::string_view Text;   // for Text: the bytes before the stop byte, inside the cursor's data
};

void InitCursor(SourceCursor& cursor, const char* data, std::int32_t size, unsigned char delimiter);

// Passes over skip bytes, then consumes the first other byte (empty expected)
// or matches expected with a plain restart after a mismatch.
SeekResult SeekToken(SourceCursor& cursor, const ByteSet& skip_set, std::string_view expected, bool stop_on_mismatch);

// Reads up to the next stop byte, which is consumed; an error byte, tested
// first, is left unconsumed and reported.
ReadOutcome ReadUntil(SourceCursor& cursor, const ByteSet& stop_set, const ByteSet& error_set);

// Moves past the next delimiter; false when there is none before the end.
bool SkipLine(SourceCursor& cursor);

}  // namespace varnel
