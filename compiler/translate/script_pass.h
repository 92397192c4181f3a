// The one pass over the script file that fills the output buffer: plain text
// copied in bulk, compaction switched by the grave accent, and the hand-over
// to the handlers of "$", "@", "(" and "~".
#pragma once

#include "compiler/scan/byte_blocks.h"
#include "compiler/scan/cursor.h"
#include "compiler/stage/output_buffer.h"
#include "compiler/stage/pass_listener.h"
#include "compiler/stage/symbol_table.h"

namespace varnel {

// What the pass and its handlers work on: the script at the cursor, the
// names of the declaration file, the script's own names and the output.
struct ScriptPass {
  SourceCursor& Cursor;
  const SymbolTable& GlobalVariables;
  const SymbolTable& Constants;
  SymbolTable& LocalVariables;  // spans of the script
  OutputBuffer& Output;
  bool CompactMode = false;
  PassListener* Listener = nullptr;  // hears of every construct; none in a compile
};

// Translates from the cursor to the end, in the best form the processor
// runs; ends the run at the first error.
// The cursor's line is brought up to date only for an error, whose message
// names it: after a pass that ends well it means nothing.
void TranslateScript(ScriptPass& pass);

// The pass in the form given, which the processor must run (ProcessorRuns):
// for the tests and fuzzers, which hold each form to the general path. A
// pass with a listener runs the baseline form whatever the form given.
void TranslateScript(ScriptPass& pass, VectorForm form);

}  // namespace varnel
