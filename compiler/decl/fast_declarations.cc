#include "compiler/decl/fast_declarations.h"

#include <string>

#include "compiler/scan/byte_blocks.h"
#include "compiler/scan/text_ops.h"

namespace varnel {

namespace {

// Items are read a batch ahead of their entry: the slots their names hash
// to are fetched meanwhile, so a large table's misses overlap instead of
// each stalling the parse in turn.
constexpr std::size_t kBatch = 16;

// An item read and not yet entered.
struct PendingItem {
  std::string_view Name;
  std::string_view Value;  // a constant's text with its CRs, cut later
  std::uint64_t Hash = 0;
  const char* Start = nullptr;  // the item's first byte
  std::int32_t Line = 0;
  bool Constant = false;
  bool HasCR = false;
};

// The bits below the lowest set bit of bits; all sixteen when none is set.
inline std::uint32_t BitsBefore(std::uint32_t bits) { return bits == 0 ? 0xFFFF : (bits & (0u - bits)) - 1; }

inline void CountLineEnds(std::uint32_t bits, std::int32_t& line) {
  for (; bits != 0; bits &= bits - 1) ++line;
}

// The first byte at or after p that is one of kBytes, searched a block at a
// time; nullptr when a block would pass end first.
template <char... kBytes>
[[gnu::always_inline]] inline const char* FindFirst(const char* p, const char* end) {
  for (; end - p >= 16; p += 16) {
    if (const std::uint32_t bits = BytesOf<kBytes...>(LoadBlock(p)); bits != 0) return p + __builtin_ctz(bits);
  }
  return nullptr;
}

// Passes LF, CR and SPACE, counting the LFs, up to the next item's first
// byte; false when a block would pass end first, with p and line as far as
// whole blocks of blanks took them.
inline bool SkipBlanks(const char*& p, const char* end, std::int32_t& line) {
  for (; end - p >= 16; p += 16) {
    const ByteBlock block = LoadBlock(p);
    const std::uint32_t line_ends = BytesOf<'\n'>(block);
    const std::uint32_t others = ~(line_ends | BytesOf<'\r', ' '>(block)) & 0xFFFF;
    CountLineEnds(line_ends & BitsBefore(others), line);
    if (others != 0) {
      p += __builtin_ctz(others);
      return true;
    }
  }
  return false;
}

// Whether a variable's value parses as ParseTypedValue decides. The forms
// the fast path takes are tested in one block, when sixteen bytes are there: the kind
// letter, perhaps a sign, then at most nine digits, or "$", "x" or "0x" and
// at most seven hex digits; neither can overflow. Any other goes to the
// general parser.
[[gnu::always_inline]] inline bool IsVariableValue(std::string_view value, const char* end) {
  const std::size_t n = value.size();
  if (n < 2) return false;
  if (n <= 12 && end - value.data() >= 16) {
    const ByteBlock bytes = LoadBlock(value.data());
    const std::uint32_t digits = BitsOf((bytes - SplatByte('0')) < 10);
    std::size_t at = value[1] == '-' || value[1] == '+' ? 2 : 1;
    bool hex = false;
    if (at < n && (value[at] == '$' || value[at] == 'x' || value[at] == 'X')) {
      at += 1;
      hex = true;
    } else if (at + 1 < n && value[at] == '0' && (value[at + 1] == 'x' || value[at + 1] == 'X')) {
      at += 2;
      hex = true;
    }
    const std::uint32_t wanted = ((1u << n) - 1) & ~((1u << at) - 1);
    const std::uint32_t allowed = hex ? digits | BitsOf(((bytes | SplatByte(0x20)) - SplatByte('a')) < 6) : digits;
    if (at < n && n - at <= (hex ? 7u : 9u) && (allowed & wanted) == wanted) return true;
  }
  return ParseInteger(value.substr(1)).has_value();
}

// "NAME = v25" from its first byte up to its stop byte, as the general
// parser reads it; the position behind the stop, or nullptr for an item of
// another shape.
const char* ReadVariable(const char* p, const char* end, std::int32_t& line, PendingItem& item) {
  // The "=" that ends the name, and the first "[" on the way.
  const char* equals = p;
  const char* bracket = nullptr;
  for (;; equals += 16) {
    if (end - equals < 16) return nullptr;
    const ByteBlock block = LoadBlock(equals);
    const std::uint32_t stops = BytesOf<'=', '\r', '\n', '$', '@'>(block);
    const std::uint32_t brackets = BytesOf<'['>(block) & BitsBefore(stops);
    if (bracket == nullptr && brackets != 0) bracket = equals + __builtin_ctz(brackets);
    if (stops != 0) {
      equals += __builtin_ctz(stops);
      break;
    }
  }
  if (*equals != '=') return nullptr;
  const char* const stop = FindFirst<'\r', '\n', ';'>(equals + 1, end);
  if (stop == nullptr) return nullptr;
  const std::string_view value = TrimBlanks({equals + 1, static_cast<std::size_t>(stop - equals - 1)});
  if (!IsVariableValue(value, end)) return nullptr;
  // Trimmed, then cut at its first "[": blanks before the "[" stay.
  if (bracket == nullptr) {
    item.Name = TrimBlanks({p, static_cast<std::size_t>(equals - p)});
  } else {
    const char* first = p;
    while (static_cast<unsigned char>(*first) <= 32) ++first;  // the "[" stops it
    item.Name = {first, static_cast<std::size_t>(bracket - first)};
  }
  item.Value = value;
  item.Start = p;
  item.Line = line;
  item.Constant = false;
  item.HasCR = false;
  if (*stop == '\n') ++line;
  return stop + 1;
}

// "(NAME) = 'text'" and the rest of its last line, as the general parser
// reads it; the position behind the line end, or nullptr for an item of
// another shape (a text with a NUL byte included).
const char* ReadConstant(const char* p, const char* end, std::int32_t& line, PendingItem& item) {
  const char* const name = p + 1;
  const char* const close = FindFirst<')', '\r', '\n'>(name, end);
  if (close == nullptr || *close != ')' || close == name) return nullptr;
  const char* q = close + 1;
  while (q != end && *q == ' ') ++q;
  if (q == end || *q != '=') return nullptr;
  ++q;
  while (q != end && *q == ' ') ++q;
  if (q == end || *q != '\'') return nullptr;
  const char* const text = q + 1;
  std::int32_t line_ends = 0;
  std::uint32_t crs = 0;
  const char* t = text;
  for (;; t += 16) {
    if (end - t < 16) return nullptr;
    const ByteBlock block = LoadBlock(t);
    const std::uint32_t quotes = BytesOf<'\''>(block);
    const std::uint32_t before = BitsBefore(quotes);
    if ((BytesOf<'\0'>(block) & before) != 0) return nullptr;
    crs |= BytesOf<'\r'>(block) & before;
    CountLineEnds(BytesOf<'\n'>(block) & before, line_ends);
    if (quotes != 0) {
      t += __builtin_ctz(quotes);
      break;
    }
  }
  const char* const line_end = FindFirst<'\n'>(t + 1, end);
  if (line_end == nullptr) return nullptr;
  item.Name = {name, static_cast<std::size_t>(close - name)};
  item.Value = {text, static_cast<std::size_t>(t - text)};
  item.Start = p;
  item.Line = line;
  item.Constant = true;
  item.HasCR = crs != 0;
  line += line_ends + 1;
  return line_end + 1;
}

// Enters an item unless its name is declared already; a text with CRs
// goes to the table's store without them, made in scratch.
bool Enter(const PendingItem& item, SymbolTable& variables, SymbolTable& constants, std::string& scratch) {
  SymbolTable& table = item.Constant ? constants : variables;
  if (!item.HasCR) return table.AddIfNew(table.SpanOf(item.Name), table.SpanOf(item.Value), item.Hash);
  if (table.Lookup(item.Name, item.Hash) != nullptr) return false;
  scratch.clear();
  std::string_view rest = item.Value;
  for (std::size_t cr; (cr = rest.find('\r')) != std::string_view::npos; rest.remove_prefix(cr + 1)) {
    scratch.append(rest.substr(0, cr));
  }
  scratch.append(rest);
  table.Add(table.SpanOf(item.Name), table.Store(scratch), item.Hash);
  return true;
}

}  // namespace

void ReadDeclarationsOnFastPath(SourceCursor& cursor, SymbolTable& variables, SymbolTable& constants) {
  const char* const data = cursor.Data;
  const char* const end = data + cursor.Size;
  const char* p = data + cursor.Position;
  std::int32_t line = cursor.Line;
  const auto stop_at = [&](const char* at, std::int32_t at_line) {
    cursor.Position = static_cast<std::int32_t>(at - data);
    cursor.Line = at_line;
  };
  PendingItem batch[kBatch];
  std::string scratch;
  for (;;) {
    std::size_t count = 0;
    bool other = false;  // an item of another shape at p
    while (count < kBatch) {
      if (!SkipBlanks(p, end, line)) {
        other = true;
        break;
      }
      const char* next;
      PendingItem& item = batch[count];
      if (*p == ';') {
        next = FindFirst<'\n'>(p + 1, end);
        if (next != nullptr) {
          ++next;
          ++line;
        }
      } else {
        next = *p == '(' ? ReadConstant(p, end, line, item) : ReadVariable(p, end, line, item);
        if (next != nullptr) {
          const std::size_t size = item.Name.size();
          item.Hash = end - item.Name.data() >= static_cast<std::ptrdiff_t>((size + 15) & ~std::size_t{15})
                          ? FoldedHashInBlocks(item.Name.data(), size)
                          : FoldedHash(item.Name);
          (item.Constant ? constants : variables).Prefetch(item.Hash);
          ++count;
        }
      }
      if (next == nullptr) {
        other = true;
        break;
      }
      p = next;
    }
    // In declaration order: a name declared already stops here too, and
    // the general parser reports it.
    for (std::size_t i = 0; i < count; ++i) {
      if (!Enter(batch[i], variables, constants, scratch)) return stop_at(batch[i].Start, batch[i].Line);
    }
    if (other) return stop_at(p, line);
  }
}

}  // namespace varnel
