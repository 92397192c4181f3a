// The declaration file's fast path: comments, "NAME = v25" variables and
// "(NAME) = 'text'" constants, found in blocks of sixteen bytes and entered
// into the tables in batches.
#pragma once

#include "compiler/scan/cursor.h"
#include "compiler/stage/symbol_table.h"

namespace varnel {

// Reads and enters items from the cursor on, up to the first one of another
// shape, a name declared already or the last bytes of the data; the cursor
// is then on that item's first byte (or a blank before it) with its line,
// for the general parser, which reports every error.
void ReadDeclarationsOnFastPath(SourceCursor& cursor, SymbolTable& variables, SymbolTable& constants);

}  // namespace varnel
