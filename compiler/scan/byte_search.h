// Searching bytes sixteen at a time with GCC's vector extensions (SSE2 on
// x86-64, plain code elsewhere): the hot loops of the script pass look for a
// few byte values in long stretches of text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && !defined(__clang__)
#include <immintrin.h>
#define VARNEL_WIDE_BLOCKS 1
#endif

namespace varnel {

using ByteBlock = unsigned char __attribute__((vector_size(16)));

inline ByteBlock LoadBlock(const char* p) {
  ByteBlock block;
  std::memcpy(&block, p, sizeof block);
  return block;
}

inline ByteBlock SplatByte(char b) { return ByteBlock{} + static_cast<unsigned char>(b); }

// One bit per byte of a comparison result, the first byte in bit 0.
inline std::uint32_t BitsOf(ByteBlock mask) {
#ifdef __SSE2__
  __m128i block;
  std::memcpy(&block, &mask, sizeof block);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(block));
#else
  std::uint32_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<std::uint32_t>(mask[i] & 1) << i;
  return bits;
#endif
}

// The first n bytes of block, the others zero; n <= 16.
inline ByteBlock KeepFirst(ByteBlock block, std::size_t n) {
  static constexpr unsigned char kMask[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  return block & LoadBlock(reinterpret_cast<const char*>(kMask) + 16 - n);
}

// The two eight-byte words of a block, the first bytes in the first word.
struct BlockWords {
  std::uint64_t Low, High;
};
inline BlockWords WordsOf(ByteBlock block) {
  BlockWords words;
  std::memcpy(&words, &block, sizeof words);
  return words;
}

// The sum of the sixteen bytes of a block.
inline std::int32_t SumOf(ByteBlock block) {
#ifdef __SSE2__
  __m128i bytes;
  std::memcpy(&bytes, &block, sizeof bytes);
  const __m128i sums = _mm_sad_epu8(bytes, _mm_setzero_si128());  // one per half
  return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
#else
  std::int32_t sum = 0;
  for (int i = 0; i < 16; ++i) sum += block[i];
  return sum;
#endif
}

// For every set of kept bytes among eight, the places of those bytes in
// order, one byte each: a shuffle that packs them at the front.
inline constexpr std::array<std::uint64_t, 256> MakeKeptPlaces() {
  std::array<std::uint64_t, 256> table{};
  for (unsigned kept = 0; kept < 256; ++kept) {
    unsigned shift = 0;
    for (unsigned place = 0; place < 8; ++place) {
      if ((kept >> place & 1) != 0) {
        table[kept] |= std::uint64_t{place} << shift;
        shift += 8;
      }
    }
  }
  return table;
}
inline constexpr std::array<std::uint64_t, 256> kKeptPlaces = MakeKeptPlaces();

// Whether the processor has the byte shuffle (SSSE3) and POPCNT, which the
// x86-64 baseline, SSE2, lacks: code compiled for them is chosen at run
// time with this.
inline bool HasByteShuffle() {
#if defined(__x86_64__) && defined(__GNUC__)
  return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

// The bytes of block in the order given: for each byte of order, the byte
// of block at its low four bits, or zero when its high bit is set. One
// byte shuffle, pshufb, which only code chosen by HasByteShuffle may run
// (written as an instruction, so that the code around it needs no target
// of its own); a loop elsewhere (clang builds only the fuzzers, whose pass
// takes the SSE2 path anyway).
[[gnu::always_inline]] inline ByteBlock ShuffleBlock(ByteBlock block, ByteBlock order) {
#if defined(__x86_64__) && !defined(__clang__)
  asm("pshufb %1, %0" : "+x"(block) : "x"(order));
  return block;
#else
  ByteBlock shuffled;
  for (int i = 0; i < 16; ++i) shuffled[i] = (order[i] & 0x80) != 0 ? 0 : block[order[i] & 15];
  return shuffled;
#endif
}

#ifdef VARNEL_WIDE_BLOCKS
// Thirty-two bytes at a time, for code compiled for AVX2 and chosen at run
// time with HasWideBlocks. The few instructions without a vector operator
// are written as instructions, as ShuffleBlock is, so that the helpers need
// no target of their own: they exist only inlined into such code. (GCC
// only, as the byte shuffle above.)
inline bool HasWideBlocks() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"  // never called outside code compiled for AVX2

using WideBlock = unsigned char __attribute__((vector_size(32)));

[[gnu::always_inline]] inline WideBlock LoadWide(const char* p) {
  WideBlock block;
  std::memcpy(&block, p, sizeof block);
  return block;
}

// One bit per byte of a comparison result, the first byte in bit 0.
[[gnu::always_inline]] inline std::uint32_t WideBitsOf(const WideBlock& mask) {
  std::uint32_t bits;
  asm("vpmovmskb %1, %0" : "=r"(bits) : "x"(mask));
  return bits;
}

// ShuffleBlock on each half, with the same sixteen-byte block for both.
[[gnu::always_inline]] inline WideBlock ShuffleWide(ByteBlock block, const WideBlock& order) {
  const WideBlock both = __builtin_shufflevector(block, block, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0,
                                                 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  WideBlock shuffled;
  asm("vpshufb %2, %1, %0" : "=x"(shuffled) : "x"(both), "x"(order));
  return shuffled;
}

// ShuffleBlock in code compiled for AVX2, in its encoding.
[[gnu::always_inline]] inline ByteBlock ShuffleBlockWide(ByteBlock block, ByteBlock order) {
  ByteBlock shuffled;
  asm("vpshufb %2, %1, %0" : "=x"(shuffled) : "x"(block), "x"(order));
  return shuffled;
}

// The two halves of a wide block.
struct BlockHalves {
  ByteBlock Low, High;
};
[[gnu::always_inline]] inline BlockHalves HalvesOf(const WideBlock& block) {
  return {__builtin_shufflevector(block, block, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
          __builtin_shufflevector(block, block, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31)};
}

#pragma GCC diagnostic pop
#endif

// Index of the first set bit of a block's mask, or 16 when none is.
inline std::size_t FirstSet(std::uint32_t bits) {
  return static_cast<std::size_t>(__builtin_ctz(bits | 0x10000u));  // no branch on the bits
}

}  // namespace varnel
