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
  std::string name = ReadVariableName(cursor, kScriptRules);
  if (state.GlobalVariables.Lookup(name) != nullptr || state.LocalVariables.Lookup(name) != nullptr) {
    DuplicateVariable(kScriptRules, name, line);
  }
  TVar value = ReadVariableValue(cursor, kScriptRules, name, line);
  state.LocalVariables.Add(std::move(name), std::move(value));
}

}  // namespace varnel
