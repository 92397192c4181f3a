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
  LoadedFile Loaded;  // the file being scanned; the cursor points into it
  SourceCursor Cursor;
  SymbolTable<TVar> GlobalVariables;
  SymbolTable<std::string> Constants;  // text cut at its first NUL byte
  SymbolTable<TVar> LocalVariables;
  std::unique_ptr<ReplacementFile> Replacement;  // where the output streams to
  OutputBuffer Output;
  bool CompactMode = false;
  std::string Scratch;  // reused for reference names, so a reference allocates nothing
};

}  // namespace varnel
