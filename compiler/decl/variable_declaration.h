// "NAME = value", the variable declaration shared by the declaration file and
// the script's "~" declarations; the two differ only in these rules.
#pragma once

#include <cstdint>
#include <string_view>

#include "compiler/scan/cursor.h"
#include "compiler/stage/compile_error.h"

namespace varnel {

struct VariableDeclarationRules {
  ByteSet NameErrors;       // bytes refused in the name
  ByteSet LineEnds;         // refused bytes shown as "Конец строки"
  ByteSet ValueStops;       // bytes that end the value
  std::string_view Prefix;  // names the file kind in messages
  SourceFile File;          // the file the declarations are in
};

extern const VariableDeclarationRules kDeclarationFileRules;
extern const VariableDeclarationRules kScriptRules;

// Where a declaration begins: its first byte (in a script the "~") and its
// line, which every message of the declaration names.
struct DeclarationStart {
  std::int32_t Position = 0;
  std::int32_t Line = 1;
};

// Reads the name up to "=" (consumed), trimmed and cut at "[". It is looked
// up as written; messages show it upper-cased.
std::string_view ReadVariableName(SourceCursor& cursor, const VariableDeclarationRules& rules,
                                  const DeclarationStart& start);

// Reports a name, read at the cursor's data, that is declared already.
[[noreturn]] void DuplicateVariable(const SourceCursor& cursor, const VariableDeclarationRules& rules,
                                    std::string_view name, const DeclarationStart& start);

// Reads the value after the "=" and gives its text, trimmed, which
// ParseTypedValue accepts.
std::string_view ReadVariableValue(SourceCursor& cursor, const VariableDeclarationRules& rules, std::string_view name,
                                   const DeclarationStart& start);

}  // namespace varnel
