// Searching bytes sixteen at a time with GCC's vector extensions (SSE2 on
// x86-64, plain code elsewhere): the hot loops of the script pass look for a
// few byte values in long stretches of text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace varnel {

using ByteBlock = unsigned char __attribute__((vector_size(16)));

inline ByteBlock LoadBlock(const char* p) {
  ByteBlock block;
  std::memcpy(&block, p, sizeof block);
  return block;
}

inline ByteBlock SplatByte(char b) { return ByteBlock{} + static_cast<unsigned char>(b); }

// Index of the first byte of a comparison result that is set, or 16.
inline std::size_t FirstSet(ByteBlock mask) {
  std::uint64_t half[2];
  std::memcpy(half, &mask, sizeof half);
  // Little-endian byte order: the lowest set bit lies in the first set byte.
  if (half[0] != 0) return static_cast<std::size_t>(__builtin_ctzll(half[0])) / 8;
  if (half[1] != 0) return 8 + static_cast<std::size_t>(__builtin_ctzll(half[1])) / 8;
  return 16;
}

// How many bytes of a comparison result are set.
inline std::int32_t CountSet(ByteBlock mask) {
  std::uint64_t half[2];
  const ByteBlock ones = mask & SplatByte(1);
  std::memcpy(half, &ones, sizeof half);
  // Each byte is 0 or 1; one multiplication sums a half.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  return static_cast<std::int32_t>((half[0] * kOnes) >> 56) + static_cast<std::int32_t>((half[1] * kOnes) >> 56);
}

// The first byte in [p, end) that is a or b, or end.
inline const char* FindEither(const char* p, const char* end, char a, char b) {
  const ByteBlock first = SplatByte(a), second = SplatByte(b);
  for (; end - p >= 16; p += 16) {
    const ByteBlock bytes = LoadBlock(p);
    const std::size_t at = FirstSet((bytes == first) | (bytes == second));
    if (at != 16) return p + at;
  }
  while (p != end && *p != a && *p != b) ++p;
  return p;
}

}  // namespace varnel
