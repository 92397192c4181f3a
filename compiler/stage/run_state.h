// Everything one run of the compiler knows, in one object the stage sequence
// hands each stage the parts of.
#pragma once

#include <memory>
#include <string>

#include "compiler/scan/cursor.h"
#include "compiler/stage/output_buffer.h"
#include "compiler/stage/symbol_table.h"
#include "platform/platform.h"

namespace varnel {

struct RunState {
  NativePath BasePath;
  // The declaration file stays loaded for the whole run: the tables hold
  // spans of it.
  LoadedFile DeclarationFile;
  LoadedFile Script;
  SourceCursor Cursor;  // over the file being parsed: first the one, then the other
  // Spans of the declaration file: a variable's value text (kind byte and
  // number), a constant's text cut at its first NUL byte.
  SymbolTable GlobalVariables;
  SymbolTable Constants;
  SymbolTable LocalVariables;                    // spans of the script
  std::unique_ptr<ReplacementFile> Replacement;  // where the output streams to
  OutputBuffer Output;
};

}  // namespace varnel
