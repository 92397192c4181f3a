#include "compiler/translate/local_declaration.h"

#include "compiler/decl/variable_declaration.h"

namespace varnel {

void ParseLocalDeclaration(SourceCursor& cursor, const SymbolTable& globals, SymbolTable& locals,
                           PassListener* listener) {
  if (cursor.Position + 1 < cursor.Size && cursor.Data[cursor.Position + 1] == '~') {
    if (listener != nullptr) listener->LocalsCleared({cursor.Data + cursor.Position, 2});
    cursor.Position += 2;
    locals.Clear();
    return;
  }
  const DeclarationStart start{cursor.Position, cursor.Line};  // every message names the line of the "~"
  ++cursor.Position;
  const std::string_view name = ReadVariableName(cursor, kScriptRules, start);
  const std::uint64_t hash = FoldedHash(name);  // one hash for both lookups and the entry
  if (globals.Lookup(name, hash) != nullptr || locals.Lookup(name, hash) != nullptr) {
    DuplicateVariable(cursor, kScriptRules, name, start);
  }
  const std::string_view value = ReadVariableValue(cursor, kScriptRules, name, start);
  locals.Add(locals.SpanOf(name), locals.SpanOf(value), hash);
  if (listener != nullptr) {
    const char* const tilde = cursor.Data + start.Position;
    listener->LocalDeclared({tilde, static_cast<std::size_t>(value.data() + value.size() - tilde)}, name, value);
  }
}

}  // namespace varnel
