#include "compiler/translate/local_declaration.h"

#include "compiler/decl/variable_declaration.h"

namespace varnel {

void ParseLocalDeclaration(RunState& state) {
  SourceCursor& cursor = state.Cursor;
  if (cursor.Position + 1 < cursor.Size && cursor.Data[cursor.Position + 1] == '~') {
    cursor.Position += 2;
    state.LocalVariables.Clear();
    return;
  }
  const std::int32_t line = cursor.Line;  // every message names the line of the "~"
  ++cursor.Position;
  const std::string_view name = ReadVariableName(cursor, kScriptRules);
  SymbolTable& locals = state.LocalVariables;
  if (state.GlobalVariables.Lookup(name) != nullptr || locals.Lookup(name) != nullptr) {
    DuplicateVariable(kScriptRules, name, line);
  }
  const std::string_view value = ReadVariableValue(cursor, kScriptRules, name, line);
  locals.Add(locals.SpanOf(name), locals.SpanOf(value));
}

}  // namespace varnel
