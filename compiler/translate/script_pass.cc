#include "compiler/translate/script_pass.h"

#include "compiler/scan/byte_search.h"
#include "compiler/scan/text_ops.h"
#include "compiler/translate/local_declaration.h"
#include "compiler/translate/references.h"

namespace varnel {

namespace {

constexpr char kGrave = '`';
constexpr std::ptrdiff_t kLongestRun = std::ptrdiff_t{1} << 20;

// The five special bytes of a block.
[[gnu::always_inline]] inline std::uint32_t SpecialBytes(ByteBlock bytes) {
  return BitsOf((bytes == SplatByte('$')) | (bytes == SplatByte('@')) | (bytes == SplatByte('(')) |
                (bytes == SplatByte('~')) | (bytes == SplatByte(kGrave)));
}

// Line ends counted per byte lane of the blocks (a match is 0xFF: minus
// one), with no branch on them; summed into the count at the end of a run
// and before a lane could overflow.
class LaneLineCount {
 public:
  explicit LaneLineCount(std::int32_t& lines) : lines_(lines) {}
  [[gnu::always_inline]] void Add(ByteBlock line_ends) {
    lanes_ -= line_ends;
    if (++blocks_ == 255) Flush();
  }
  [[gnu::always_inline]] void Flush() {
    lines_ += SumOf(lanes_);
    lanes_ = ByteBlock{};
    blocks_ = 0;
  }

 private:
  std::int32_t& lines_;
  ByteBlock lanes_{};
  int blocks_ = 0;
};

// Whether b is one of the five special bytes.
inline bool IsSpecialByte(char b) { return b == '$' || b == '@' || b == '(' || b == '~' || b == kGrave; }

// The end of the run of plain bytes that starts at p: the first special
// byte. The line ends passed on the way are added to lines.
[[gnu::always_inline]] inline const char* EndOfPlainRun(const char* p, const char* end, std::int32_t& lines) {
  const ByteBlock lf = SplatByte('\n');
  LaneLineCount line_ends(lines);
  for (; end - p >= 16; p += 16) {
    const ByteBlock bytes = LoadBlock(p);
    if (const std::uint32_t stops = SpecialBytes(bytes); stops != 0) {
      line_ends.Add(KeepFirst(bytes == lf, FirstSet(stops)));  // only those before the stop
      line_ends.Flush();
      return p + FirstSet(stops);
    }
    line_ends.Add(bytes == lf);
  }
  line_ends.Flush();
  for (; p != end && !IsSpecialByte(*p); ++p) {
    if (*p == '\n') ++lines;
  }
  return p;
}

// The same run in compact mode, emitted here without its SPACE and LF
// bytes: a block goes out as the pieces between its dropped bytes, each
// piece one sixteen-byte move (the next piece overwrites what one moves too
// many), so a block costs one move per dropped byte, not one per byte.
[[gnu::always_inline]] inline const char* CompactRun(const char* p, const char* end, std::int32_t& lines,
                                                     OutputBuffer& output) {
  const ByteBlock lf = SplatByte('\n'), space = SplatByte(' ');
  LaneLineCount line_ends(lines);
  // A piece may start anywhere in the block and is read sixteen bytes long.
  for (; end - p >= 32; p += 16) {
    const ByteBlock bytes = LoadBlock(p);
    const std::uint32_t stops = SpecialBytes(bytes);
    const std::size_t length = FirstSet(stops);  // of the run, in this block
    const ByteBlock is_lf = bytes == lf;
    line_ends.Add(KeepFirst(is_lf, length));
    std::uint32_t drops = BitsOf(is_lf | (bytes == space)) & ((1u << length) - 1);
    char* const to = output.Room(32);
    char* out = to;
    std::size_t from = 0;
    for (; drops != 0; drops &= drops - 1) {
      const auto dropped = static_cast<std::size_t>(__builtin_ctz(drops));
      std::memcpy(out, p + from, 16);
      out += dropped - from;
      from = dropped + 1;
    }
    std::memcpy(out, p + from, 16);
    out += length - from;
    output.Advance(static_cast<std::size_t>(out - to));
    if (stops != 0) {
      line_ends.Flush();
      return p + length;
    }
  }
  line_ends.Flush();
  for (; p != end && !IsSpecialByte(*p); ++p) {
    const char b = *p;
    if (b == '\n') {
      ++lines;
    } else if (b != ' ') {
      output.EmitByte(b);
    }
  }
  return p;
}

// A reference of the common shape: the closing byte within the 32 bytes
// after the sigil, before any LF; in a variable perhaps an index "[i]"
// before it; and a name that is declared. The blocks that find the end of
// the name also give its hash, one probe finds the entry and one copy emits
// its text: the three kinds differ only in values, not in branches. Gives
// the position behind the reference, or nullptr for any other shape, which
// the handler then takes from its first byte, errors included.
[[gnu::always_inline]] inline const char* ExpandCommonReference(ScriptPass& pass, const char* sigil, const char* end) {
  const char* const name = sigil + 1;
  if (end - name < 32) return nullptr;
  const bool constant = *sigil == '(';
  const char closing = constant ? ')' : *sigil;
  const ByteBlock close = SplatByte(closing), lf = SplatByte('\n'), open = SplatByte(constant ? '\n' : '[');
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
  const std::uint64_t hash = FoldedHashOfBlocks(length, low, high);
  const std::string_view text(name, length);
  // Most references name globals: a name is in one table at most, and a
  // local may not reuse a global name.
  const SymbolTable* table = constant ? &pass.Constants : &pass.GlobalVariables;
  const TextSpan* found = table->Lookup(text, hash);
  if (found == nullptr) {
    if (constant) return nullptr;
    table = &pass.LocalVariables;
    found = table->Lookup(text, hash);
    if (found == nullptr) return nullptr;
  }
  // A variable's value is its kind byte and number: "@" drops the kind.
  const std::size_t skip = *sigil == '@' ? 1 : 0;
  const std::string_view value = table->View(*found);
  if (index != 0) {
    // The declaration checked that the number parses.
    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseInteger(value.substr(1)).value_or(0)) +
                                               static_cast<std::uint32_t>(index));
    char* const to = pass.Output.Room(12);
    to[0] = value[0];
    pass.Output.Advance(static_cast<std::size_t>(WriteInt32(to + 1 - skip, sum) - to));
  } else if (table->ReadableFor(*found)) {
    pass.Output.EmitPadded(value.data() + skip, value.size() - skip);
  } else {
    pass.Output.Emit(value.substr(skip));
  }
  return behind;
}

// Whether b starts a reference.
inline bool OpensReference(char b) { return b == '$' || b == '@' || b == '('; }

// The pass, with or without telling a listener what it meets. The position
// lives in p and goes to the cursor only for the handlers.
template <bool kListen>
void Translate(ScriptPass& pass) {
  SourceCursor& cursor = pass.Cursor;
  const char* const data = cursor.Data;
  const char* const end = data + cursor.Size;
  // Script-local declarations are spans of the script.
  pass.LocalVariables.SetSource(data, static_cast<std::size_t>(cursor.Size));
  const char* p = data + cursor.Position;
  while (p < end) {
    // Copy the run of plain bytes up to the next stop in one piece.
    // A long run goes on in parts, so its first bytes are on their way to
    // the disk while the rest is still searched.
    const char* const limit = end - p > kLongestRun ? p + kLongestRun : end;
    const char* stop;
    if (pass.CompactMode) {
      stop = CompactRun(p, limit, cursor.Line, pass.Output);
    } else {
      stop = EndOfPlainRun(p, limit, cursor.Line);
      const auto run = static_cast<std::size_t>(stop - p);
      if (static_cast<std::size_t>(end - p) >= run + 16) {
        pass.Output.EmitPadded(p, run);
      } else {
        pass.Output.Emit({p, run});
      }
    }
    p = stop;
    if (stop == limit) continue;
    if (OpensReference(*stop)) {
      // The listener hears of every reference from its handler.
      if constexpr (!kListen) {
        if (const char* const next = ExpandCommonReference(pass, stop, end)) {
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
      ParseLocalDeclaration(cursor, pass.GlobalVariables, pass.LocalVariables, pass.Listener);
      p = data + cursor.Position;
    } else {  // the grave accent
      pass.CompactMode = !pass.CompactMode;
      ++p;
    }
  }
  cursor.Position = static_cast<std::int32_t>(p - data);
}

}  // namespace

void TranslateScript(ScriptPass& pass) {
  if (pass.Listener != nullptr) {
    Translate<true>(pass);
  } else {
    Translate<false>(pass);
  }
}

}  // namespace varnel
