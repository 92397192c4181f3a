// Script-local declarations "~NAME = v1" and the clearing "~~".
#pragma once

#include "compiler/scan/cursor.h"
#include "compiler/stage/pass_listener.h"
#include "compiler/stage/symbol_table.h"

namespace varnel {

// Entered on the "~"; leaves nothing in the output. A local name may not
// be a global one.
void ParseLocalDeclaration(SourceCursor& cursor, const SymbolTable& globals, SymbolTable& locals,
                           PassListener* listener);

}  // namespace varnel
