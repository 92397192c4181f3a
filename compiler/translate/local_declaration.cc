#include "compiler/translate/local_declaration.h"

#include <optional>

#include "compiler/decl/typed_value.h"
#include "compiler/decl/variable_declaration.h"
#include "compiler/scan/byte_blocks.h"
#include "compiler/scan/text_ops.h"

namespace varnel {

namespace {

// The window of the fast path: the bytes after the "~" that it reads, as
// two blocks.
constexpr std::int32_t kWindow = 32;
static_assert(kWindow == 2 * sizeof(ByteBlock));  // one bit per byte in 32-bit masks

// Where the parts of a declaration that the fast path takes lie, from the byte
// after the "~": the "=" and the LF or ";" that ends the value.
struct FastDeclaration {
  std::size_t Equals;
  std::size_t ValueEnd;
};

// The fast path's shape: within the window, an "=" with no LF,
// "$" or "@" in front of it, and behind it the LF or ";" that ends the
// value. Both are found by two blocks, not a byte at a time. Anything else
// (no "=" or no end in those bytes, a byte that breaks off the name) is for
// the general path, which gives the messages. The window from text on is readable.
std::optional<FastDeclaration> FindFastDeclaration(const char* text) {
  const ByteBlock low = LoadBlock(text), high = LoadBlock(text + 16);
  const auto find = [&](char b) { return BitsOf(low == SplatByte(b)) | BitsOf(high == SplatByte(b)) << 16; };
  const std::uint32_t equals = find('='), lf = find('\n');
  if (equals == 0) return std::nullopt;
  const auto at = static_cast<std::size_t>(__builtin_ctz(equals));
  const std::uint32_t in_front = (std::uint32_t{1} << at) - 1;
  if (((lf | find('$') | find('@')) & in_front) != 0) return std::nullopt;
  const std::uint64_t behind = static_cast<std::uint64_t>(lf | find(';')) >> (at + 1);
  if (behind == 0) return std::nullopt;
  return FastDeclaration{at, at + 1 + static_cast<std::size_t>(__builtin_ctzll(behind))};
}

}  // namespace

void ParseLocalDeclaration(SourceCursor& cursor, const SymbolTable& globals, SymbolTable& locals,
                           PassListener* listener) {
  if (cursor.Position + 1 < cursor.Size && cursor.Data[cursor.Position + 1] == '~') {
    if (listener != nullptr) listener->LocalsCleared({cursor.Data + cursor.Position, 2});
    cursor.Position += 2;
    locals.Clear();
    return;
  }
  const DeclarationStart start{cursor.Position, cursor.Line};  // every message names the line of the "~"
  const char* const tilde = cursor.Data + start.Position;
  std::string_view name;
  std::string_view value;
  std::uint64_t hash = 0;
  std::optional<FastDeclaration> shape;
  // A listener hears of every declaration from the general path.
  if (listener == nullptr && cursor.Size - start.Position > kWindow) shape = FindFastDeclaration(tilde + 1);
  if (shape) {
    // The name and value as the general path reads them: blanks trimmed, the
    // name cut at "[".
    const char* const text = tilde + 1;
    name = TrimBlanks({text, shape->Equals});
    name = name.substr(0, name.find('['));
    value = TrimBlanks({text + shape->Equals + 1, shape->ValueEnd - shape->Equals - 1});
    hash = FoldedHash(name);
    if (ParseTypedValue(value).Kind == 0 || globals.Lookup(name, hash) != nullptr ||
        locals.Lookup(name, hash) != nullptr) {
      shape.reset();  // an error, which the general path reports
    } else {
      cursor.Position = static_cast<std::int32_t>(text + shape->ValueEnd + 1 - cursor.Data);
      if (text[shape->ValueEnd] == '\n') ++cursor.Line;
    }
  }
  if (!shape) {
    ++cursor.Position;
    name = ReadVariableName(cursor, kScriptRules, start);
    hash = FoldedHash(name);  // one hash for both lookups and the entry
    if (globals.Lookup(name, hash) != nullptr || locals.Lookup(name, hash) != nullptr) {
      DuplicateVariable(cursor, kScriptRules, name, start);
    }
    value = ReadVariableValue(cursor, kScriptRules, name, start);
  }
  locals.Add(locals.SpanOf(name), locals.SpanOf(value), hash);
  if (listener != nullptr) {
    listener->LocalDeclared({tilde, static_cast<std::size_t>(value.data() + value.size() - tilde)}, name, value);
  }
}

}  // namespace varnel
