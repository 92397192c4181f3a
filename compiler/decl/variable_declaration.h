// "NAME = value", the variable declaration shared by the declaration file and
// the script's "~" declarations; the two differ only in these rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/decl/typed_value.h"
#include "compiler/scan/cursor.h"

namespace varnel {

struct VariableDeclarationRules {
  ByteSet NameErrors;   // bytes refused in the name
  ByteSet LineEnds;     // refused bytes shown as "Конец строки"
  ByteSet ValueStops;   // bytes that end the value
  std::string_view Prefix;  // names the file kind in messages
};

extern const VariableDeclarationRules kDeclarationFileRules;
extern const VariableDeclarationRules kScriptRules;

// Reads the name up to "=" (consumed), trimmed and cut at "[". It is looked
// up as written; messages show it upper-cased.
std::string_view ReadVariableName(SourceCursor& cursor, const VariableDeclarationRules& rules);

// Reports a name that is declared already.
[[noreturn]] void DuplicateVariable(const VariableDeclarationRules& rules, std::string_view name,
                                    std::int32_t line);

// Reads the value after the "=" and gives its text, trimmed, which
// ParseTypedValue accepts; errors name declaration_line.
std::string_view ReadVariableValue(SourceCursor& cursor, const VariableDeclarationRules& rules, std::string_view name,
                       std::int32_t declaration_line);

}  // namespace varnel
