// Everything one run of the compiler knows, in one object passed from stage
// to stage.
#pragma once

#include <memory>
#include <string>

#include "compiler/decl/symbol_table.h"
#include "compiler/decl/typed_value.h"
#include "compiler/scan/cursor.h"
#include "compiler/translate/output_buffer.h"
#include "platform/platform.h"

namespace varnel {

struct RunState {
  std::string BasePath;
  LoadedFile Loaded;        // the file being scanned; the cursor points into it
  LoadedFile Declarations;  // the declaration file, once the script is loaded
  SourceCursor Cursor;
  // Spans of the declaration file: a variable's value text (kind byte and
  // number), a constant's text cut at its first NUL byte.
  SymbolTable GlobalVariables;
  SymbolTable Constants;
  SymbolTable LocalVariables;  // spans of the script
  std::unique_ptr<ReplacementFile> Replacement;  // where the output streams to
  OutputBuffer Output;
  bool CompactMode = false;
};

}  // namespace varnel
