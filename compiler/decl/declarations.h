// The declaration file parser: constants, variables and comments of the
// ".txt" file into its two tables.
#pragma once

#include "compiler/scan/cursor.h"
#include "compiler/stage/pass_listener.h"
#include "compiler/stage/symbol_table.h"

namespace varnel {

// Scans the whole file at the cursor; ends the run at the first error. The
// tables keep spans of the file, which must stay loaded while they are used.
// A listener, when there is one, hears of every declaration.
void ParseDeclarations(SourceCursor& cursor, SymbolTable& variables, SymbolTable& constants,
                       PassListener* listener = nullptr);

}  // namespace varnel
