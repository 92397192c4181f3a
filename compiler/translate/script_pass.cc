#include "compiler/translate/script_pass.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "compiler/scan/byte_search.h"
#include "compiler/scan/text_ops.h"
#include "compiler/translate/local_declaration.h"
#include "compiler/translate/references.h"

namespace varnel {

namespace {

constexpr char kGrave = '`';

// The five special bytes of a block.
[[gnu::always_inline]] inline std::uint32_t SpecialBytes(ByteBlock bytes) {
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

// Line ends counted per byte lane of the blocks (a match is 0xFF: minus
// one), with no branch on them; summed into the count at the end of a trip,
// whose 255 blocks at most cannot overflow a lane.
class LaneLineCount {
 public:
  explicit LaneLineCount(std::int32_t& lines) : lines_(lines) {}
  [[gnu::always_inline]] void Add(ByteBlock line_ends) { lanes_ -= line_ends; }
  [[gnu::always_inline]] void Flush() { lines_ += SumOf(lanes_); }

 private:
  std::int32_t& lines_;
  ByteBlock lanes_{};
};

// Copies the run of plain bytes that starts at p, up to the first special
// byte or limit, and gives its end. Each block goes out
// whole as it is searched, and the output keeps the bytes before the stop:
// no second look at the run. The line ends passed on the way are added to
// lines.
[[gnu::always_inline]] inline const char* CopyPlainRun(const char* p, const char* limit, std::int32_t& lines,
                                                       OutputBuffer& output) {
  const char* const start = p;
  char* const to = output.Room(kLongestTrip);
  const ByteBlock lf = SplatByte('\n');
  LaneLineCount line_ends(lines);
  for (; limit - p >= 16; p += 16) {
    const ByteBlock bytes = LoadBlock(p);
    std::memcpy(to + (p - start), &bytes, 16);
    if (const std::uint32_t stops = SpecialBytes(bytes); stops != 0) {
      line_ends.Add(KeepFirst(bytes == lf, FirstSet(stops)));  // only those before the stop
      line_ends.Flush();
      p += FirstSet(stops);
      output.Advance(static_cast<std::size_t>(p - start));
      return p;
    }
    line_ends.Add(bytes == lf);
  }
  line_ends.Flush();
  for (; p != limit && !IsSpecialByte(*p); ++p) {
    if (*p == '\n') ++lines;
    to[p - start] = *p;
  }
  output.Advance(static_cast<std::size_t>(p - start));
  return p;
}

// The same run in compact mode, emitted here without its SPACE and LF
// bytes. With kShuffle (a processor with SSSE3 and POPCNT) a block goes out
// packed by one byte shuffle per half, with no branch on its bytes;
// otherwise as the pieces between its dropped bytes, each piece one
// sixteen-byte move (the next piece overwrites what one moves too many), so
// a block costs one move per dropped byte, not one per byte.
template <bool kShuffle>
[[gnu::always_inline]] inline const char* CompactRun(const char* p, const char* limit, const char* end,
                                                     std::int32_t& lines, OutputBuffer& output) {
  const ByteBlock lf = SplatByte('\n'), space = SplatByte(' ');
  LaneLineCount line_ends(lines);
  char* const to = output.Room(kLongestTrip + 16);  // a block's move may write sixteen bytes ahead
  char* out = to;
  // A piece may start anywhere in the block and is read sixteen bytes long.
  for (; limit - p >= 16 && end - p >= 32; p += 16) {
    const ByteBlock bytes = LoadBlock(p);
    const std::uint32_t stops = SpecialBytes(bytes);
    const std::size_t length = FirstSet(stops);  // of the run, in this block
    const ByteBlock is_lf = bytes == lf;
    line_ends.Add(KeepFirst(is_lf, length));
    std::uint32_t drops = BitsOf(is_lf | (bytes == space)) & ((1u << length) - 1);
    if constexpr (kShuffle) {
      const std::uint32_t kept = ~drops & ((1u << length) - 1);
      const std::uint64_t places[2] = {kKeptPlaces[kept & 0xFF], kKeptPlaces[kept >> 8] + 0x0808080808080808ull};
      ByteBlock order;
      std::memcpy(&order, places, sizeof order);
      const BlockWords packed = WordsOf(ShuffleBlock(bytes, order));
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
    if (stops != 0) {
      line_ends.Flush();
      output.Advance(static_cast<std::size_t>(out - to));
      return p + length;
    }
  }
  line_ends.Flush();
  for (; p != limit && !IsSpecialByte(*p); ++p) {
    const char b = *p;
    if (b == '\n') {
      ++lines;
    } else if (b != ' ') {
      *out++ = b;
    }
  }
  output.Advance(static_cast<std::size_t>(out - to));
  return p;
}

// The names the pass has expanded lately, by their spelling: a name met
// again, as most are, costs one probe here and one copy, instead of the
// hash of its folded bytes and a walk through the tables. The room is
// bounded, not one entry per declaration; a spelling not held goes to the
// tables and takes its place here.
class RecentNames {
 public:
  struct alignas(64) Entry {
    ByteBlock Low, High;  // the spelling as written, zeros behind it
    const char* Value;
    std::uint32_t Size;        // of the value, with kReadable
    std::uint32_t Kind;        // KindOf the reference; 0 for a free entry
    std::uint32_t Generation;  // of the script-local names, or 0 for a declared name
    std::int32_t Number;       // the variable's number, once an index asked for it
    bool HasNumber;
  };
  static constexpr std::uint32_t kReadable = 0x80000000u;  // sixteen bytes behind the value may be read

  // Room for about wanted entries, 64 to 4096 of them; none when wanted
  // is 0.
  explicit RecentNames(std::size_t wanted) {
    if (wanted == 0) return;
    unsigned bits = 6;
    while (bits < 12 && (std::size_t{1} << bits) < wanted) ++bits;
    shift_ = 64 - bits;
    entries_ = std::make_unique<Entry[]>(std::size_t{1} << bits);
  }

  // The spelling's name length and whether it names a constant.
  static std::uint32_t KindOf(std::size_t length, bool constant) {
    return static_cast<std::uint32_t>(length) | static_cast<std::uint32_t>(constant) << 8;
  }
  // The one entry where the spelling may be held.
  Entry& EntryOf(ByteBlock low, ByteBlock high) {
    const BlockWords a = WordsOf(low), b = WordsOf(high);
    const std::uint64_t mixed = a.Low * 0x9E3779B97F4A7C15ull ^ a.High * 0xBF58476D1CE4E5B9ull ^
                                b.Low * 0x94D049BB133111EBull ^ b.High * 0xD6E8FEB86659FD93ull;
    return entries_[mixed >> shift_];
  }
  bool Holds(const Entry& entry, ByteBlock low, ByteBlock high, std::uint32_t kind) const {
    // One branch on the whole answer, not one on each part of it.
    const bool current = (entry.Generation == 0) | (entry.Generation == generation_);
    return ((BitsOf(entry.Low == low) & BitsOf(entry.High == high)) == 0xFFFF) & (entry.Kind == kind) & current;
  }
  std::uint32_t Generation(bool local) const { return local ? generation_ : 0; }
  // After "~~": the script-local names held so far are gone.
  void ForgetLocals() { ++generation_; }

 private:
  std::unique_ptr<Entry[]> entries_;
  unsigned shift_ = 63;
  std::uint32_t generation_ = 1;
};

// A reference of the common shape: the closing byte within the 32 bytes
// after the sigil, before any LF; in a variable perhaps an index "[i]"
// before it; and a name that is declared. The blocks that find the end of
// the name also give its spelling for the recent names and, when it is not
// held there, its hash for the tables; one copy emits the value. The three
// kinds differ only in values, not in branches. Gives the position behind
// the reference, or nullptr for any other shape, which the handler then
// takes from its first byte, errors included.
[[gnu::always_inline]] inline const char* ExpandCommonReference(ScriptPass& pass, RecentNames& recent,
                                                                const char* sigil, const char* end) {
  const char* const name = sigil + 1;
  if (end - name < 32) return nullptr;
  const bool constant = *sigil == '(';
  // Chosen by arithmetic, not by a branch on the kind: ")" follows "(" in
  // the code page, and a constant, which has no index, looks for LF again.
  const auto closing = static_cast<char>(*sigil + constant);
  const ByteBlock close = SplatByte(closing), lf = SplatByte('\n');
  const ByteBlock open = SplatByte(static_cast<char>('[' - constant * ('[' - '\n')));
  const ByteBlock low = LoadBlock(name), high = LoadBlock(name + 16);
  const std::uint32_t stops = BitsOf((low == close) | (low == lf) | (low == open)) |
                              BitsOf((high == close) | (high == lf) | (high == open)) << 16;
  if (stops == 0) return nullptr;
  const auto length = static_cast<std::size_t>(__builtin_ctz(stops));
  if (length == 0) return nullptr;
  const char* behind = name + length + 1;
  std::int32_t index = 0;
  if (name[length] != closing) {
    if (name[length] != '[') return nullptr;
    // "[", the index, the first "]", maybe a tail, the closing byte.
    const std::uint32_t ends = BitsOf((low == close) | (low == lf)) | BitsOf((high == close) | (high == lf)) << 16;
    const ByteBlock shut = SplatByte(']');
    const std::uint32_t shuts = BitsOf(low == shut) | BitsOf(high == shut) << 16;
    if (ends == 0 || shuts == 0) return nullptr;
    const auto closed = static_cast<std::size_t>(__builtin_ctz(ends));
    const auto index_end = static_cast<std::size_t>(__builtin_ctz(shuts));
    if (name[closed] != closing || index_end < length + 2 || index_end > closed) return nullptr;
    const auto parsed = ParseInteger({name + length + 1, index_end - length - 1});
    if (!parsed) return nullptr;
    index = *parsed;
    behind = name + closed + 1;
  }
  const std::size_t low_length = length < 16 ? length : 16;
  const ByteBlock spelled_low = KeepFirst(low, low_length), spelled_high = KeepFirst(high, length - low_length);
  const std::uint32_t kind = RecentNames::KindOf(length, constant);
  RecentNames::Entry& entry = recent.EntryOf(spelled_low, spelled_high);
  if (!recent.Holds(entry, spelled_low, spelled_high, kind)) {
    const std::uint64_t hash = FoldedHashOfBlocks(length, low, high);
    const std::string_view text(name, length);
    // Most references name globals: a name is in one table at most, and a
    // local may not reuse a global name.
    const SymbolTable* const first_tables[2] = {&pass.GlobalVariables, &pass.Constants};
    const SymbolTable* table = first_tables[constant];  // a load, not a branch on the kind
    const TextSpan* found = table->Lookup(text, hash);
    if (found == nullptr) {
      if (constant) return nullptr;
      table = &pass.LocalVariables;
      found = table->Lookup(text, hash);
      if (found == nullptr) return nullptr;
    }
    const std::string_view value = table->View(*found);
    entry = {spelled_low,
             spelled_high,
             value.data(),
             static_cast<std::uint32_t>(value.size()) | (table->ReadableFor(*found) ? RecentNames::kReadable : 0),
             kind,
             recent.Generation(table == &pass.LocalVariables),
             0,
             false};
  }
  // A variable's value is its kind byte and number: "@" drops the kind.
  const std::size_t skip = *sigil == '@' ? 1 : 0;
  const std::string_view value(entry.Value, entry.Size & ~RecentNames::kReadable);
  if (index != 0) {
    if (!entry.HasNumber) {
      // The declaration checked that the number parses.
      entry.Number = ParseInteger(value.substr(1)).value_or(0);
      entry.HasNumber = true;
    }
    const auto sum =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.Number) + static_cast<std::uint32_t>(index));
    char* const to = pass.Output.Room(12);
    to[0] = value[0];
    pass.Output.Advance(static_cast<std::size_t>(WriteInt32(to + 1 - skip, sum) - to));
  } else if ((entry.Size & RecentNames::kReadable) != 0) {
    // Whole blocks: a variable's value takes one, a constant's text a few.
    const char* const from = value.data() + skip;
    const std::size_t n = value.size() - skip;
    char* const to = pass.Output.Room(n + 16);
    std::memcpy(to, from, 16);
    for (std::size_t i = 16; i < n; i += 16) std::memcpy(to + i, from + i, 16);
    pass.Output.Advance(n);
  } else {
    pass.Output.Emit(value.substr(skip));
  }
  return behind;
}

// Whether b starts a reference.
inline bool OpensReference(char b) { return b == '$' || b == '@' || b == '('; }

// The pass, with or without telling a listener what it meets, with or
// without the byte shuffle. The position lives in p and goes to the cursor
// only for the handlers.
template <bool kListen, bool kShuffle>
[[gnu::always_inline]] inline void Translate(ScriptPass& pass) {
  SourceCursor& cursor = pass.Cursor;
  const char* const data = cursor.Data;
  const char* const end = data + cursor.Size;
  // Script-local declarations are spans of the script.
  pass.LocalVariables.SetSource(data, static_cast<std::size_t>(cursor.Size));
  const char* p = data + cursor.Position;
  // Twice the declared names, but few for a short script, whose room
  // would cost more than its lookups: one entry a KiB. (One per 64 bytes
  // made the check of a 100 KB script four times slower, the room's
  // allocation and first touches costing more than the pass.)
  const std::size_t names = pass.GlobalVariables.size() + pass.Constants.size() + 64;
  RecentNames recent(kListen ? 0
                             : std::max<std::size_t>(1, std::min(2 * names, static_cast<std::size_t>(end - p) / 1024)));
  while (p < end) {
    // Copy the run of plain bytes up to the next stop. A long run goes on
    // in parts, so its first bytes are on their way to the disk while the
    // rest is still searched.
    const char* const limit = end - p > kLongestTrip ? p + kLongestTrip : end;
    const char* stop;
    if (pass.CompactMode) {
      stop = CompactRun<kShuffle>(p, limit, end, cursor.Line, pass.Output);
    } else {
      stop = CopyPlainRun(p, limit, cursor.Line, pass.Output);
    }
    p = stop;
    if (stop == limit) continue;
    if (OpensReference(*stop)) {
      // The listener hears of every reference from its handler.
      if constexpr (!kListen) {
        if (const char* const next = ExpandCommonReference(pass, recent, stop, end)) {
          p = next;
          continue;
        }
      }
      cursor.Position = static_cast<std::int32_t>(stop - data);
      if (*stop == '(') {
        ExpandConstantReference<kListen>(pass);
      } else {
        ExpandVariableReference<kListen>(pass, static_cast<unsigned char>(*stop));
      }
      p = data + cursor.Position;
      continue;
    }
    if (*stop == '~') {
      cursor.Position = static_cast<std::int32_t>(stop - data);
      const std::size_t locals = pass.LocalVariables.size();
      ParseLocalDeclaration(cursor, pass.GlobalVariables, pass.LocalVariables, pass.Listener);
      if (pass.LocalVariables.size() < locals) recent.ForgetLocals();  // "~~"
      p = data + cursor.Position;
    } else {  // the grave accent
      pass.CompactMode = !pass.CompactMode;
      ++p;
    }
  }
  cursor.Position = static_cast<std::int32_t>(p - data);
}

#if defined(__x86_64__) && !defined(__clang__)
// The same pass compiled for processors with the byte shuffle: the x86-64
// baseline, SSE2, lacks it, so the processor is asked at run time. (Clang,
// which builds only the fuzzers, has no shuffle of GCC's vectors.)
[[gnu::target("ssse3,popcnt"), gnu::noinline]] void TranslateWithShuffle(ScriptPass& pass) {
  Translate<false, true>(pass);
}
#else
void TranslateWithShuffle(ScriptPass& pass) { Translate<false, false>(pass); }
#endif

}  // namespace

void TranslateScript(ScriptPass& pass) {
  if (pass.Listener != nullptr) {
    Translate<true, false>(pass);
  } else if (HasByteShuffle()) {
    TranslateWithShuffle(pass);
  } else {
    Translate<false, false>(pass);
  }
}

}  // namespace varnel
