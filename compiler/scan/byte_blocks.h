// Byte blocks: sixteen (or thirty-two) bytes handled at once, with GCC's
// vector extensions (which clang has too), and the processor forms that
// code over them is compiled in. The hot loops of the compiler look for a
// few byte values in long stretches of text, and the language server
// decodes the editor's texts with them: every vector primitive of the
// programs is here. On x86-64 the code that uses these helpers is
// compiled in up to three forms, by the instructions it may use (VectorForm);
// the helpers of the two later forms are intrinsics in functions that carry
// their form's target, so they inline only into code compiled for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __x86_64__
#include <immintrin.h>
// The shuffle and wide forms exist: code for them is chosen at run time.
#define VARNEL_X86_FORMS 1
// What each form is compiled for, as a target attribute or pragma names it.
#define VARNEL_SHUFFLE_TARGET "ssse3,popcnt"
#define VARNEL_WIDE_TARGET "avx2,bmi,bmi2,popcnt"
// Around code of one form: every function defined in between, lambdas and
// templates included, is compiled for the target given.
#define VARNEL_PRAGMA(text) _Pragma(#text)
#ifdef __clang__
#define VARNEL_BEGIN_FORM_TARGET(instructions) \
  VARNEL_PRAGMA(clang attribute push(__attribute__((target(instructions))), apply_to = function))
#define VARNEL_END_FORM_TARGET VARNEL_PRAGMA(clang attribute pop)
#else
#define VARNEL_BEGIN_FORM_TARGET(instructions) VARNEL_PRAGMA(GCC push_options) VARNEL_PRAGMA(GCC target(instructions))
#define VARNEL_END_FORM_TARGET VARNEL_PRAGMA(GCC pop_options)
#endif
#endif
// The attributes of a helper of the shuffle form and after: compiled for
// its instructions, so it inlines only into code of those forms.
#ifdef VARNEL_X86_FORMS
#define VARNEL_SHUFFLE_HELPER gnu::target(VARNEL_SHUFFLE_TARGET), gnu::always_inline
#else
#define VARNEL_SHUFFLE_HELPER gnu::always_inline
#endif

namespace varnel {

// The forms of the vector code, by the instructions each may use:
// Baseline, the x86-64 baseline (SSE2), or plain code on another processor;
// Shuffle, SSSE3's byte shuffle and POPCNT; Wide, AVX2 (with BMI and BMI2),
// which also reads 32 bytes at a time where that pays. A processor that runs
// a form runs the ones before it. Code in more than one form takes the best
// the processor runs; tests and fuzzers force each form in turn.
enum class VectorForm { Baseline, Shuffle, Wide };
inline constexpr VectorForm kVectorForms[] = {VectorForm::Baseline, VectorForm::Shuffle, VectorForm::Wide};

// Whether this processor runs code of the form, and this build has it.
inline bool ProcessorRuns(VectorForm form) {
  switch (form) {
    case VectorForm::Baseline: return true;
#ifdef VARNEL_X86_FORMS
    case VectorForm::Shuffle: return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    case VectorForm::Wide:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
             __builtin_cpu_supports("popcnt");
#else
    case VectorForm::Shuffle:
    case VectorForm::Wide: return false;
#endif
  }
  return false;
}

// The best form this processor runs, asked once.
inline VectorForm BestVectorForm() {
  static const VectorForm best = ProcessorRuns(VectorForm::Wide)      ? VectorForm::Wide
                                 : ProcessorRuns(VectorForm::Shuffle) ? VectorForm::Shuffle
                                                                      : VectorForm::Baseline;
  return best;
}

using ByteBlock = unsigned char __attribute__((vector_size(16)));

// The same bytes as signed ones, for comparisons that take the bytes from
// 0x80 up below the others.
using SignedBlock = signed char __attribute__((vector_size(16)));

inline ByteBlock LoadBlock(const char* p) {
#ifdef __SSE2__
  // As the load instruction: through memcpy GCC may later spill the block
  // to split it in two.
  return reinterpret_cast<ByteBlock>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
#else
  ByteBlock block;
  std::memcpy(&block, p, sizeof block);
  return block;
#endif
}

inline void StoreBlock(char* p, ByteBlock block) { std::memcpy(p, &block, sizeof block); }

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

// Bits of the bytes of a block that are one of kBytes, the first in bit 0.
template <char... kBytes>
[[gnu::always_inline]] inline std::uint32_t BytesOf(ByteBlock block) {
  return BitsOf(((block == SplatByte(kBytes)) | ...));
}

// Each byte's predecessor in the block, and zero for the first byte.
[[gnu::always_inline]] inline ByteBlock PreviousBytes(ByteBlock block) {
#ifdef __SSE2__
  // One shift instruction (pslldq).
  return reinterpret_cast<ByteBlock>(_mm_slli_si128(reinterpret_cast<__m128i>(block), 1));
#else
  return __builtin_shufflevector(ByteBlock{}, block, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30);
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

#ifdef VARNEL_X86_FORMS
// The bytes of block in the order given: for each byte of order, the byte
// of block at its low four bits, or zero when its high bit is set. One
// byte shuffle (pshufb), for code of the shuffle form and after.
[[gnu::target(VARNEL_SHUFFLE_TARGET), gnu::always_inline]] inline ByteBlock ShuffleBlock(ByteBlock block,
                                                                                         ByteBlock order) {
  __m128i bytes, places;
  std::memcpy(&bytes, &block, sizeof bytes);
  std::memcpy(&places, &order, sizeof places);
  const __m128i shuffled = _mm_shuffle_epi8(bytes, places);
  std::memcpy(&block, &shuffled, sizeof block);
  return block;
}
#else
// The same in plain code, for the forms' common source: no processor but
// x86-64 has a form that runs it.
inline ByteBlock ShuffleBlock(ByteBlock block, ByteBlock order) {
  ByteBlock shuffled;
  for (int i = 0; i < 16; ++i) shuffled[i] = (order[i] & 0x80) != 0 ? 0 : block[order[i] & 15];
  return shuffled;
}
#endif

// The bytes of block whose bits are set in kept (sixteen bits, the first
// byte in bit 0) written in order to out, which moves behind them; the
// sixteen bytes at out may be touched. One shuffle per block, for code of
// the shuffle form and after.
[[VARNEL_SHUFFLE_HELPER]] inline void StoreKept(ByteBlock block, std::uint32_t kept, char*& out) {
  // Made in registers: two stores and a wider load would stall.
  using WordPair = std::uint64_t __attribute__((vector_size(16)));
  const WordPair places = {kKeptPlaces[kept & 0xFF], kKeptPlaces[(kept >> 8) & 0xFF] + 0x0808080808080808ull};
  const ByteBlock packed = ShuffleBlock(block, reinterpret_cast<ByteBlock>(places));
  const ByteBlock high =
      __builtin_shufflevector(packed, packed, 8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 12, 13, 14, 15);
  std::memcpy(out, &packed, 8);
  std::memcpy(out + __builtin_popcount(kept & 0xFF), &high, 8);
  out += __builtin_popcount(kept & 0xFFFF);
}

#ifdef VARNEL_X86_FORMS
// Thirty-two bytes at a time, for code of the wide form.
using WideBlock = unsigned char __attribute__((vector_size(32)));

[[gnu::target(VARNEL_WIDE_TARGET), gnu::always_inline]] inline WideBlock LoadWide(const char* p) {
  WideBlock block;
  std::memcpy(&block, p, sizeof block);
  return block;
}

// One bit per byte of a comparison result, the first byte in bit 0.
[[gnu::target(VARNEL_WIDE_TARGET), gnu::always_inline]] inline std::uint32_t WideBitsOf(WideBlock mask) {
  __m256i bytes;
  std::memcpy(&bytes, &mask, sizeof bytes);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

// ShuffleBlock on each half, with the same sixteen-byte block for both.
[[gnu::target(VARNEL_WIDE_TARGET), gnu::always_inline]] inline WideBlock ShuffleWide(ByteBlock block, WideBlock order) {
  __m128i half;
  std::memcpy(&half, &block, sizeof half);
  __m256i places;
  std::memcpy(&places, &order, sizeof places);
  const __m256i shuffled = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(half), places);
  WideBlock result;
  std::memcpy(&result, &shuffled, sizeof result);
  return result;
}

// The two halves of a wide block.
struct BlockHalves {
  ByteBlock Low, High;
};
[[gnu::target(VARNEL_WIDE_TARGET), gnu::always_inline]] inline BlockHalves HalvesOf(WideBlock block) {
  return {__builtin_shufflevector(block, block, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
          __builtin_shufflevector(block, block, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31)};
}
#endif

// Index of the first set bit of a block's mask, or 16 when none is.
inline std::size_t FirstSet(std::uint32_t bits) {
  return static_cast<std::size_t>(__builtin_ctz(bits | 0x10000u));  // no branch on the bits
}

}  // namespace varnel
