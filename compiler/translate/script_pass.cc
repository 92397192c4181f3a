#include "compiler/translate/script_pass.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>

#include "compiler/scan/byte_search.h"
#include "compiler/scan/text_ops.h"
#include "compiler/stage/compile_error.h"
#include "compiler/translate/local_declaration.h"
#include "compiler/translate/references.h"

#ifdef VARNEL_WIDE_BLOCKS
// Wide blocks pass only between helpers inlined into the pass compiled for
// AVX2, never through a call.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace varnel {

namespace {

constexpr char kGrave = '`';

// What a pass is compiled for: the x86-64 baseline, SSE2; SSSE3, with the
// byte shuffle (and POPCNT); AVX2, which also reads 32 bytes at a time
// where that pays. The two last are chosen at run time.
enum class Isa { Sse2, Ssse3, Avx2 };

// ShuffleBlock, in the encoding of the code around it.
template <Isa kIsa>
[[gnu::always_inline, maybe_unused]] inline ByteBlock Shuffle(ByteBlock block, ByteBlock order) {
#ifdef VARNEL_WIDE_BLOCKS
  if constexpr (kIsa == Isa::Avx2) return ShuffleBlockWide(block, order);
#endif
  return ShuffleBlock(block, order);
}

// A table for Among: at each low half-byte the byte of the set that has
// it, or where the set has none, a byte with another low half, which no
// byte with that low half equals. (A byte from 0x80 up finds 0.)
inline ByteBlock AmongTable(std::initializer_list<unsigned char> set) {
  ByteBlock table{};
  for (unsigned char i = 0; i < 16; ++i) table[i] = static_cast<unsigned char>((i + 1) & 15);
  for (const unsigned char b : set) table[b & 15] = b;
  return table;
}
// The bytes of a block that belong to the set of the table, as a mask of
// 0xFF bytes: one shuffle looks up each byte's low half, and a byte equal
// to what it finds is in the set. For a set of bytes below 0x80 that all
// differ in their low half.
template <Isa kIsa>
[[gnu::always_inline, maybe_unused]] inline ByteBlock AmongMask(ByteBlock bytes, ByteBlock table) {
  return Shuffle<kIsa>(table, bytes) == bytes;
}
template <Isa kIsa>
[[gnu::always_inline, maybe_unused]] inline std::uint32_t Among(ByteBlock bytes, ByteBlock table) {
  return BitsOf(AmongMask<kIsa>(bytes, table));
}

// The five special bytes of a block; "@" and the grave accent share their
// low half, so the accent has a test of its own.
alignas(16) inline const ByteBlock kSpecialTable = AmongTable({'$', '@', '(', '~'});
template <Isa kIsa>
[[gnu::always_inline]] inline std::uint32_t SpecialBytes(ByteBlock bytes) {
  if constexpr (kIsa != Isa::Sse2) return BitsOf(AmongMask<kIsa>(bytes, kSpecialTable) | (bytes == SplatByte(kGrave)));
  return BitsOf((bytes == SplatByte('$')) | (bytes == SplatByte('@')) | (bytes == SplatByte('(')) |
                (bytes == SplatByte('~')) | (bytes == SplatByte(kGrave)));
}

// Whether b is one of the five special bytes.
inline bool IsSpecialByte(char b) { return b == '$' || b == '@' || b == '(' || b == '~' || b == kGrave; }

// The longest stretch of a run handled in one trip: its room is asked for at
// once, so a streamed output's pieces go out at most this much short, and
// the first bytes of a long run are on their way to the disk while the rest
// is still searched.
constexpr std::ptrdiff_t kLongestTrip = 255 * 16;

// The pass writes through its own pointer into the output's room, and makes
// sure of room once a trip: a plain run and then a reference of the common
// shape, whose expansion moves sixteen bytes at a time.
struct OutputRoom {
  char* At;
  char* End;
};
constexpr std::size_t kTripRoom = kLongestTrip + 16 + 64;

// Room for n more bytes behind what the buffer keeps.
inline OutputRoom RoomOf(OutputBuffer& output, std::size_t n) {
  char* const at = output.Room(n);
  return {at, output.RoomEnd()};
}
// Keeps what was written before at, and gives room for n more bytes. (The
// pointers are passed by value: a local whose address escaped would be
// reloaded after every byte stored.)
[[gnu::noinline]] OutputRoom MoreRoom(OutputBuffer& output, char* at, std::size_t n) {
  output.KeepTo(at);
  return RoomOf(output, n);
}
[[gnu::always_inline]] inline void MakeRoom(OutputBuffer& output, OutputRoom& room, std::size_t n) {
  if (static_cast<std::size_t>(room.End - room.At) < n) room = MoreRoom(output, room.At, n);
}

// The line ends from p up to end: per byte lane of the blocks (a match is
// 0xFF: minus one), summed before a lane could overflow.
inline std::int32_t CountLineEnds(const char* p, const char* end) {
  const ByteBlock lf = SplatByte('\n');
  std::int32_t count = 0;
  while (end - p >= 16) {
    const char* const stop = end - p >= kLongestTrip ? p + kLongestTrip : p + (end - p) / 16 * 16;
    ByteBlock lanes{};
    for (; stop - p >= 64; p += 64) {
      lanes -=
          ((LoadBlock(p) == lf) + (LoadBlock(p + 16) == lf)) + ((LoadBlock(p + 32) == lf) + (LoadBlock(p + 48) == lf));
    }
    for (; p != stop; p += 16) lanes -= LoadBlock(p) == lf;
    count += SumOf(lanes);
  }
  for (; p != end; ++p) count += *p == '\n' ? 1 : 0;
  return count;
}

// Copies the run of plain bytes that starts at p, up to the first special
// byte or limit, and gives its end. Each block goes out whole as it is
// searched, and the output keeps the bytes before the stop: no second look
// at the run.
template <Isa kIsa>
[[gnu::always_inline]] inline const char* CopyPlainRun(const char* p, const char* limit, char*& out) {
  char* to = out;
#ifdef VARNEL_WIDE_BLOCKS
  if constexpr (kIsa == Isa::Avx2) {
    const char* const wide_end = p + (limit - p) / 32 * 32;
    for (; p != wide_end; p += 32, to += 32) {
      const WideBlock bytes = LoadWide(p);
      std::memcpy(to, &bytes, 32);
      const std::uint32_t stops =
          WideBitsOf((ShuffleWide(kSpecialTable, bytes) == bytes) | (bytes == static_cast<unsigned char>(kGrave)));
      if (stops != 0) {
        const auto length = static_cast<std::size_t>(__builtin_ctz(stops));
        out = to + length;
        return p + length;
      }
    }
  }
#endif
  const char* const blocks_end = p + (limit - p) / 16 * 16;
  for (; p != blocks_end; p += 16, to += 16) {
    const ByteBlock bytes = LoadBlock(p);
    std::memcpy(to, &bytes, 16);
    if (const std::uint32_t stops = SpecialBytes<kIsa>(bytes); stops != 0) {
      const std::size_t length = FirstSet(stops);
      out = to + length;
      return p + length;
    }
  }
  for (; p != limit && !IsSpecialByte(*p); ++p) *to++ = *p;
  out = to;
  return p;
}

// The first length bytes of the block at p, whose bytes are given, emitted
// without their SPACE and LF bytes. With the shuffle (a processor with SSSE3
// and POPCNT) they go out packed by one byte shuffle per half, with no
// branch on the bytes; otherwise as the pieces between the dropped bytes,
// each piece one sixteen-byte move (the next piece overwrites what one
// moves too many), so a block costs one move per dropped byte, not one per
// byte: a piece may start anywhere in the block, and 32 bytes from p must
// be readable. Sixteen bytes of room.
template <Isa kIsa>
[[gnu::always_inline]] inline void PackBlock(const char* p, ByteBlock bytes, std::size_t length, char*& out) {
  const std::uint32_t run = (1u << length) - 1;
  std::uint32_t drops = BitsOf((bytes == SplatByte('\n')) | (bytes == SplatByte(' '))) & run;
  if constexpr (kIsa != Isa::Sse2) {
    const std::uint32_t kept = ~drops & run;
    const std::uint64_t places[2] = {kKeptPlaces[kept & 0xFF], kKeptPlaces[kept >> 8] + 0x0808080808080808ull};
    ByteBlock order;
    std::memcpy(&order, places, sizeof order);
    const BlockWords packed = WordsOf(Shuffle<kIsa>(bytes, order));
    std::memcpy(out, &packed.Low, 8);
    std::memcpy(out + __builtin_popcount(kept & 0xFF), &packed.High, 8);
    out += __builtin_popcount(kept);
  } else {
    std::size_t from = 0;
    for (; drops != 0; drops &= drops - 1) {
      const auto dropped = static_cast<std::size_t>(__builtin_ctz(drops));
      std::memcpy(out, p + from, 16);
      out += dropped - from;
      from = dropped + 1;
    }
    std::memcpy(out, p + from, 16);
    out += length - from;
  }
}

// The same run in compact mode, emitted here without its SPACE and LF
// bytes, a block at a time.
template <Isa kIsa>
[[gnu::always_inline]] inline const char* CompactRun(const char* p, const char* limit, const char* end, char*& out) {
  for (; limit - p >= 16 && end - p >= 32; p += 16) {
    const ByteBlock bytes = LoadBlock(p);
    const std::uint32_t stops = SpecialBytes<kIsa>(bytes);
    const std::size_t length = FirstSet(stops);  // of the run, in this block
    PackBlock<kIsa>(p, bytes, length, out);
    if (stops != 0) return p + length;
  }
  for (; p != limit && !IsSpecialByte(*p); ++p) {
    if (*p != '\n' && *p != ' ') *out++ = *p;
  }
  return p;
}

// The references the pass has expanded lately, by their spelling, each
// with the very bytes it expands to: a reference met again, as most are,
// costs one probe here and one copy, instead of the hash of its folded name,
// a walk through the tables and, with an index, a sum and its digits. The
// key is the reference as written between its sigil and its closing byte,
// index and tail included, zeros behind it, and in its last byte, which no
// reference of the common shape reaches, its length and whether it names a
// constant. "$" and "@" share an entry: "@" leaves out the kind byte. The
// room is bounded, not one entry per declaration; a spelling not held goes
// to the tables and takes its place here.
class RecentNames {
 public:
  struct alignas(64) Entry {
    ByteBlock KeyLow, KeyHigh;
    char Bytes[16];            // the expansion, or its first sixteen bytes; a variable's has its kind byte
    const char* Whole;         // the whole expansion, when longer than sixteen bytes
    std::uint32_t Size;        // of the expansion
    std::uint32_t Generation;  // of the script-local names; kForever for a declared name
  };

  // Room for about wanted entries, 64 to 16384 of them, made by Prepare.
  explicit RecentNames(std::size_t wanted) : wanted_(wanted) {}
  // Makes the room, before the first reference: a script without one pays
  // nothing. It comes zeroed from calloc: a large one as fresh pages, of
  // which only those touched cost anything.
  void Prepare() {
    if (entries_ == nullptr) Make();
  }

 private:
  [[gnu::noinline]] void Make() {
    unsigned bits = 6;
    while (bits < 14 && (std::size_t{1} << bits) < wanted_) ++bits;
    shift_ = 64 - (bits - 1);
    room_.reset(static_cast<char*>(std::calloc((std::size_t{1} << bits) + 1, sizeof(Entry))));
    if (!room_) throw std::bad_alloc();
    // Entries on whole cache lines.
    entries_ = reinterpret_cast<Entry*>((reinterpret_cast<std::uintptr_t>(room_.get()) + 63) & ~std::uintptr_t{63});
  }

 public:
  // The two entries where the key may be held: the one filled last first.
  [[gnu::always_inline]] Entry* SetOf(ByteBlock low, ByteBlock high) {
    const BlockWords words = WordsOf(low ^ high);
    return &entries_[2 * ((words.Low * 0x9E3779B97F4A7C15ull ^ words.High * 0xD6E8FEB86659FD93ull) >> shift_)];
  }
  // One branch on the whole answer, not one on each part of it. An empty
  // entry's key, all zeros, matches none: a key's length is not zero.
  [[gnu::always_inline]] bool Holds(const Entry& entry, ByteBlock low, ByteBlock high) const {
    return ((BitsOf((entry.KeyLow == low) & (entry.KeyHigh == high)) == 0xFFFF) & (entry.Generation >= generation_)) !=
           0;
  }
  // Makes the set's first entry hold the reference whose text, between
  // sigil and closing byte, is the size bytes at text, which the blocks low
  // and high begin, and gives it; what it held moves to the second.
  // nullptr for a reference that the handler must take: a name that no
  // table holds, or an index that is not one.
  [[gnu::noinline]] Entry* Fill(Entry* set, ScriptPass& pass, bool constant, const char* text, std::size_t size,
                                ByteBlock low, ByteBlock high, ByteBlock key_low, ByteBlock key_high);
  // After "~~": the script-local names held so far are gone.
  void ForgetLocals() { ++generation_; }

 private:
  static constexpr std::uint32_t kForever = 0xFFFFFFFFu;
  struct Free {
    void operator()(char* room) const { std::free(room); }
  };
  std::size_t wanted_;
  std::unique_ptr<char, Free> room_;
  Entry* entries_ = nullptr;
  unsigned shift_ = 63;
  std::uint32_t generation_ = 1;
};

RecentNames::Entry* RecentNames::Fill(Entry* set, ScriptPass& pass, bool constant, const char* text, std::size_t size,
                                      ByteBlock low, ByteBlock high, ByteBlock key_low, ByteBlock key_high) {
  // A variable's name ends at the first "["; the index runs to the first
  // "]", wherever it stands, and what follows it is ignored.
  const std::string_view whole(text, size);
  std::size_t length = size;
  std::int32_t index = 0;
  if (!constant) {
    if (const std::size_t open = whole.find('['); open != std::string_view::npos) {
      const std::size_t shut = whole.find(']');
      if (shut == std::string_view::npos || shut < open + 2) return nullptr;
      const auto parsed = ParseInteger(whole.substr(open + 1, shut - open - 1));
      if (!parsed) return nullptr;
      index = *parsed;
      length = open;
    }
  }
  if (length == 0) return nullptr;
  const std::uint64_t hash = FoldedHashOfBlocks(length, low, high);
  const std::string_view name(text, length);
  // Most references name globals: a name is in one table at most, and a
  // local may not reuse a global name.
  const SymbolTable* table = constant ? &pass.Constants : &pass.GlobalVariables;
  const TextSpan* found = table->Lookup(name, hash);
  if (found == nullptr) {
    if (constant) return nullptr;
    table = &pass.LocalVariables;
    found = table->Lookup(name, hash);
    if (found == nullptr) return nullptr;
  }
  std::string_view bytes = table->View(*found);
  char sum[12];
  if (index != 0) {
    // The kind byte and the number moved by the index. (The declaration
    // checked that the number parses.)
    const std::int32_t number = ParseInteger(bytes.substr(1)).value_or(0);
    sum[0] = bytes[0];
    const char* const sum_end = WriteInt32(
        sum + 1, static_cast<std::int32_t>(static_cast<std::uint32_t>(number) + static_cast<std::uint32_t>(index)));
    bytes = {sum, static_cast<std::size_t>(sum_end - sum)};
  }
  set[1] = set[0];
  Entry& entry = set[0];
  entry.KeyLow = key_low;
  entry.KeyHigh = key_high;
  std::memset(entry.Bytes, 0, sizeof entry.Bytes);
  std::memcpy(entry.Bytes, bytes.data(), std::min(bytes.size(), sizeof entry.Bytes));
  entry.Whole = bytes.size() > sizeof entry.Bytes ? bytes.data() : nullptr;  // a sum is never that long
  entry.Size = static_cast<std::uint32_t>(bytes.size());
  entry.Generation = table == &pass.LocalVariables ? generation_ : kForever;
  return &entry;
}

// The n bytes at from, n >= 16, as blocks of sixteen, the last one ending
// with the bytes: nothing behind them is read. Up to 64 bytes, as most
// constants' texts are, always four blocks, with no branch on the length.
inline void CopyLong(char* to, const char* from, std::size_t n) {
  if (n <= 64) {
    const std::size_t second = std::min<std::size_t>(16, n - 16), third = std::min<std::size_t>(32, n - 16);
    ByteBlock blocks[4] = {LoadBlock(from), LoadBlock(from + second), LoadBlock(from + third),
                           LoadBlock(from + n - 16)};
    std::memcpy(to, &blocks[0], 16);
    std::memcpy(to + second, &blocks[1], 16);
    std::memcpy(to + third, &blocks[2], 16);
    std::memcpy(to + n - 16, &blocks[3], 16);
    return;
  }
  for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
  std::memcpy(to + n - 16, from + n - 16, 16);
}

// Bytes 32 - n to 64 - n of this are the masks that keep the first n bytes
// of two blocks.
constexpr std::array<unsigned char, 64> MakeKeyMasks() {
  std::array<unsigned char, 64> masks{};
  for (std::size_t i = 0; i < 32; ++i) masks[i] = 0xFF;
  return masks;
}
inline constexpr std::array<unsigned char, 64> kKeyMasks = MakeKeyMasks();

// The last byte of a key, a block's sixteenth: the name's length, with 32
// added for a constant. Indexed by that byte.
constexpr std::array<unsigned char, 64 * 16> MakeKeyEnds() {
  std::array<unsigned char, 64 * 16> ends{};
  for (std::size_t i = 0; i < 64; ++i) ends[i * 16 + 15] = static_cast<unsigned char>(i);
  return ends;
}
alignas(64) inline constexpr std::array<unsigned char, 64 * 16> kKeyEnds = MakeKeyEnds();

// What ends a reference, by the kind of reference: its closing byte, and
// LF, which breaks it. Indexed by KindOf the sigil, so no byte is moved
// into a vector register on the way.
struct ReferenceEnds {
  ByteBlock Closing;
  ByteBlock Table;      // of the two, for Among
  const char* KeyEnds;  // the kind's part of kKeyEnds
  std::size_t Skip;     // bytes of the expansion left out: the kind byte for "@"
  bool Constant;
};
inline std::size_t KindOf(char sigil) { return static_cast<unsigned char>(sigil) >> 2 & 3; }  // "@" 0, "$" 1, "(" 2
static_assert(('@' >> 2 & 3) == 0 && ('$' >> 2 & 3) == 1 && ('(' >> 2 & 3) == 2);
inline const char* const kVariableKeyEnds = reinterpret_cast<const char*>(kKeyEnds.data());
alignas(64) inline const ReferenceEnds kReferenceEnds[3] = {
    {SplatByte('@'), AmongTable({'@', '\n'}), kVariableKeyEnds, 1, false},
    {SplatByte('$'), AmongTable({'$', '\n'}), kVariableKeyEnds, 0, false},
    {SplatByte(')'), AmongTable({')', '\n'}), kVariableKeyEnds + 32 * 16, 0, true}};

// Of the special bytes, the three that open a reference lie below the
// other two: a test for a byte known to be special.
inline bool OpensReferenceAmongSpecial(char b) { return static_cast<unsigned char>(b) < kGrave; }
static_assert('$' < kGrave && '@' < kGrave && '(' < kGrave && '~' > kGrave);

// Where the pass goes on after a reference: Next, or nullptr when the
// reference was left to its handler; AtStop when Next is the next special
// byte, the plain bytes before it emitted already.
struct Resume {
  const char* Next;
  bool AtStop;
};

// The 32 bytes after a sigil, and what the pass needs to know of them.
struct ReferenceWindow {
  ByteBlock Low, High;
  ByteBlock KeyLow, KeyHigh;  // the bytes before the first stop, zeros behind
  std::uint32_t Stops;        // the closing bytes and LF
  std::uint32_t Specials;     // the special bytes
};

template <Isa kIsa>
[[gnu::always_inline]] inline ReferenceWindow ReadWindow(const char* text, const ReferenceEnds& ends,
                                                         [[maybe_unused]] std::size_t kind) {
  ReferenceWindow window;
#ifdef VARNEL_WIDE_BLOCKS
  if constexpr (kIsa == Isa::Avx2) {
    // One load. The closing bytes of all three kinds are compared at once
    // and the kind's mask picked by bit operations: nothing behind the
    // sigil waits for a table load. One shuffle finds the special bytes,
    // and one mask makes the key.
    const WideBlock bytes = LoadWide(text);
    const std::uint64_t variables = WideBitsOf(bytes == static_cast<unsigned char>('@')) |
                                    std::uint64_t{WideBitsOf(bytes == static_cast<unsigned char>('$'))} << 32;
    const std::uint32_t constants = WideBitsOf(bytes == static_cast<unsigned char>(')'));
    const auto variable = static_cast<std::uint32_t>(variables >> (32 * (kind & 1)));
    const std::uint32_t pick = 0u - static_cast<std::uint32_t>(kind >> 1);
    window.Stops = WideBitsOf(bytes == static_cast<unsigned char>('\n')) | (constants & pick) | (variable & ~pick);
    window.Specials =
        WideBitsOf((ShuffleWide(kSpecialTable, bytes) == bytes) | (bytes == static_cast<unsigned char>(kGrave)));
    const auto size = static_cast<std::size_t>(__builtin_ctz(window.Stops | 0x80000000u));  // none: any
    const BlockHalves key = HalvesOf(bytes & LoadWide(reinterpret_cast<const char*>(kKeyMasks.data()) + 32 - size));
    const BlockHalves halves = HalvesOf(bytes);
    window.Low = halves.Low;
    window.High = halves.High;
    window.KeyLow = key.Low;
    window.KeyHigh = key.High;
    return window;
  }
#endif
  window.Low = LoadBlock(text);
  window.High = LoadBlock(text + 16);
  if constexpr (kIsa != Isa::Sse2) {
    window.Stops = Among<kIsa>(window.Low, ends.Table) | Among<kIsa>(window.High, ends.Table) << 16;
  } else {
    const ByteBlock lf = SplatByte('\n');
    window.Stops = BitsOf((window.Low == ends.Closing) | (window.Low == lf)) |
                   BitsOf((window.High == ends.Closing) | (window.High == lf)) << 16;
  }
  window.Specials = SpecialBytes<kIsa>(window.Low) | SpecialBytes<kIsa>(window.High) << 16;
  const auto size = static_cast<std::size_t>(__builtin_ctz(window.Stops | 0x80000000u));  // none: any
  const char* const masks = reinterpret_cast<const char*>(kKeyMasks.data()) + 32 - size;
  window.KeyLow = window.Low & LoadBlock(masks);
  window.KeyHigh = window.High & LoadBlock(masks + 16);
  return window;
}

// A reference of the common shape: the closing byte within the 32 bytes
// after the sigil, before any LF, and what stands between them held in the
// recent references or found in the tables (a declared name, perhaps with
// an index "[i]" and a tail). The blocks that find the closing byte also
// make the key; one copy emits what the entry holds. The three kinds differ
// only in values, not in branches. Any other shape is left to the handler,
// which takes it from its first byte, errors included; nothing is written
// then.
//
// The same blocks show the special bytes behind the reference: when the
// next one is among them, the plain bytes up to it are copied here, and
// the pass goes on there without searching. So the next reference's place
// follows from this one's by a few bit operations, not by another load
// and search: in text dense with references, that chain of waits is what
// bounds the pass.
template <Isa kIsa>
[[gnu::always_inline]] inline Resume ExpandCommonReference(ScriptPass& pass, RecentNames& recent, bool compact,
                                                           const char* sigil, const char* end, OutputRoom& room) {
  const char* const text = sigil + 1;
  // Room to read two blocks here and, behind the reference, two more.
  if (end - text < 96) return {nullptr, false};
  const std::size_t kind = KindOf(*sigil);
  const ReferenceEnds& ends = kReferenceEnds[kind];
  const ReferenceWindow window = ReadWindow<kIsa>(text, ends, kind);
  if (window.Stops == 0) return {nullptr, false};
  const auto size = static_cast<std::size_t>(__builtin_ctz(window.Stops));
  if (size == 0 || text[size] == '\n') return {nullptr, false};
  // The key: the text, and in the last byte its size and kind.
  const ByteBlock key_low = window.KeyLow;
  const ByteBlock key_high = window.KeyHigh | LoadBlock(ends.KeyEnds + 16 * size);
  const ByteBlock low = window.Low, high = window.High;
  RecentNames::Entry* const set = recent.SetOf(key_low, key_high);
  const RecentNames::Entry* entry = set;
  if (!recent.Holds(set[0], key_low, key_high)) {
    entry = set + 1;
    if (!recent.Holds(set[1], key_low, key_high)) {
      entry = recent.Fill(set, pass, ends.Constant, text, size, low, high, key_low, key_high);
      if (entry == nullptr) return {nullptr, false};
    }
  }
  // A variable's expansion is its kind byte and number: "@" drops the kind.
  const std::size_t skip = ends.Skip;
  const std::size_t emitted = entry->Size - skip;
  // The branch on the kind, known from the sigil, settles early; within
  // each kind the length is nearly always the same side of sixteen bytes.
  if (ends.Constant) {
    if (entry->Size > 16) [[likely]] {
      MakeRoom(pass.Output, room, emitted);
      CopyLong(room.At, entry->Whole, emitted);
    } else {
      std::memcpy(room.At, entry->Bytes, 16);
    }
  } else if (entry->Size <= 16) [[likely]] {
    std::memcpy(room.At, entry->Bytes + skip, 16);
  } else {
    MakeRoom(pass.Output, room, emitted);
    CopyLong(room.At, entry->Whole + skip, emitted);
  }
  room.At += emitted;
  // Behind the reference, the plain bytes up to the next special byte,
  // when it lies in the blocks and the room has the bytes that two blocks
  // move.
  const char* const behind = text + size + 1;
  const std::uint64_t after = std::uint64_t{window.Specials} >> (size + 1);
  if (after == 0 || room.End - room.At < 160) return {behind, false};
  const auto run = static_cast<std::size_t>(__builtin_ctzll(after));
  if (compact) {
    PackBlock<kIsa>(behind, LoadBlock(behind), std::min<std::size_t>(run, 16), room.At);
    if (run > 16) PackBlock<kIsa>(behind + 16, LoadBlock(behind + 16), run - 16, room.At);
  } else {
    std::memcpy(room.At, behind, 16);
    std::memcpy(room.At + 16, behind + 16, 16);
    room.At += run;
  }
  return {behind + run, true};
}

// Whether b starts a reference.
inline bool OpensReference(char b) { return b == '$' || b == '@' || b == '('; }

// The pass, with or without telling a listener what it meets, in one of
// its forms by instructions. The position lives in p and goes to the cursor
// only for the handlers, which write through the output buffer.
//
// Lines are not counted as the pass goes: only an error names one. Each
// handler starts on the line the pass started on and counts the line ends
// it passes itself; when it fails, the line ends of the script in front of
// it are counted then, and its error moved down by them.
template <bool kListen, Isa kIsa>
[[gnu::always_inline]] inline void Translate(ScriptPass& pass) {
  SourceCursor& cursor = pass.Cursor;
  const char* const data = cursor.Data;
  const char* const end = data + cursor.Size;
  // Script-local declarations are spans of the script.
  pass.LocalVariables.SetSource(data, static_cast<std::size_t>(cursor.Size));
  const char* p = data + cursor.Position;
  const char* const first = p;
  const std::int32_t first_line = cursor.Line;
  // Room for several spellings of each declared name (an index makes a
  // spelling of its own), but not more than pays: one entry per 512 bytes
  // of script, at most 1 MiB. Each fresh page of the room costs a page
  // fault or two when first touched, some microseconds on a virtual
  // machine: a room of 2 MiB made a whole 8 MiB run 7 to 14 ms slower,
  // 1 MiB costs it about 1.5 ms and keeps most of the gain. (One entry per
  // 64 bytes made the check of a 100 KB script four times slower.)
  const std::size_t names = pass.GlobalVariables.size() + pass.Constants.size() + 64;
  const auto bytes = static_cast<std::size_t>(end - p);
  RecentNames recent(kListen ? 0 : std::max<std::size_t>(1, std::min(8 * names, bytes / 512)));
  OutputRoom room = RoomOf(pass.Output, kTripRoom);
  // A handler takes over at stop: the bytes written so far handed over,
  // and afterwards taken back.
  const auto hand_over = [&](const char* stop, auto handler) {
    pass.Output.KeepTo(room.At);
    cursor.Position = static_cast<std::int32_t>(stop - data);
    cursor.Line = first_line;
    try {
      handler();
    } catch (CompileError& error) {
      const std::int32_t lines = CountLineEnds(first, stop);
      MoveErrorLine(error, lines);
      cursor.Line += lines;
      throw;
    }
    p = data + cursor.Position;
    room = RoomOf(pass.Output, kTripRoom);
  };
  // The pass up to the next grave accent, or the end, in one mode:
  // compaction is a constant of the code there, not a test per stop.
  const auto stretch = [&](auto compact_mode) {
    constexpr bool kCompact = decltype(compact_mode)::value;
    while (p < end) {
      // Copy the run of plain bytes up to the next stop. A long run goes on
      // in parts, so its first bytes are on their way to the disk while the
      // rest is still searched.
      MakeRoom(pass.Output, room, kTripRoom);
      const char* const limit = end - p > kLongestTrip ? p + kLongestTrip : end;
      const char* stop;
      if constexpr (kCompact) {
        stop = CompactRun<kIsa>(p, limit, end, room.At);
      } else {
        stop = CopyPlainRun<kIsa>(p, limit, room.At);
      }
      p = stop;
      if (stop == limit) continue;
      if (OpensReference(*stop)) {
        // The listener hears of every reference from its handler.
        if constexpr (!kListen) {
          recent.Prepare();
          Resume resume = ExpandCommonReference<kIsa>(pass, recent, kCompact, stop, end, room);
          // References one after another, each found by the one before.
          while (resume.AtStop && OpensReferenceAmongSpecial(*resume.Next)) {
            stop = resume.Next;
            resume = ExpandCommonReference<kIsa>(pass, recent, kCompact, stop, end, room);
          }
          if (resume.Next != nullptr) {
            p = resume.Next;
            continue;
          }
        }
        if (*stop == '(') {
          hand_over(stop, [&] { ExpandConstantReference<kListen>(pass); });
        } else {
          hand_over(stop, [&] { ExpandVariableReference<kListen>(pass, static_cast<unsigned char>(*stop)); });
        }
        continue;
      }
      if (*stop != '~') return;  // the grave accent
      hand_over(stop, [&] {
        const std::size_t locals = pass.LocalVariables.size();
        ParseLocalDeclaration(cursor, pass.GlobalVariables, pass.LocalVariables, pass.Listener);
        if (pass.LocalVariables.size() < locals) recent.ForgetLocals();  // "~~"
      });
    }
  };
  while (p < end) {
    if (pass.CompactMode) {
      stretch(std::true_type{});
    } else {
      stretch(std::false_type{});
    }
    if (p < end) {  // at a grave accent
      pass.CompactMode = !pass.CompactMode;
      ++p;
    }
  }
  pass.Output.KeepTo(room.At);
  cursor.Position = static_cast<std::int32_t>(p - data);
}

#ifdef VARNEL_WIDE_BLOCKS
// The same pass compiled for processors with the byte shuffle, and for
// those with AVX2: the x86-64 baseline, SSE2, lacks both, so the processor
// is asked at run time. (Clang, which builds only the fuzzers, has no
// shuffle of GCC's vectors.)
[[gnu::target("ssse3,popcnt"), gnu::noinline]] void TranslateWithShuffle(ScriptPass& pass) {
  Translate<false, Isa::Ssse3>(pass);
}
[[gnu::target("avx2,bmi,bmi2,popcnt"), gnu::noinline]] void TranslateWithWideBlocks(ScriptPass& pass) {
  Translate<false, Isa::Avx2>(pass);
}
#endif

}  // namespace

bool ProcessorRuns(PassForm form) {
  switch (form) {
    case PassForm::Baseline: return true;
#ifdef VARNEL_WIDE_BLOCKS
    case PassForm::Shuffle: return HasByteShuffle();
    case PassForm::Wide: return HasWideBlocks();
#else
    case PassForm::Shuffle:
    case PassForm::Wide: return false;
#endif
  }
  return false;
}

void TranslateScript(ScriptPass& pass, [[maybe_unused]] PassForm form) {
  if (pass.Listener != nullptr) {
    Translate<true, Isa::Sse2>(pass);
    return;
  }
#ifdef VARNEL_WIDE_BLOCKS
  if (form == PassForm::Wide) return TranslateWithWideBlocks(pass);
  if (form == PassForm::Shuffle) return TranslateWithShuffle(pass);
#endif
  Translate<false, Isa::Sse2>(pass);
}

void TranslateScript(ScriptPass& pass) {
  static const PassForm best = ProcessorRuns(PassForm::Wide)      ? PassForm::Wide
                               : ProcessorRuns(PassForm::Shuffle) ? PassForm::Shuffle
                                                                  : PassForm::Baseline;
  TranslateScript(pass, best);
}

}  // namespace varnel
