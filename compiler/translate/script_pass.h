// The one pass over the script file that fills the output buffer: plain text
// copied in bulk, compaction switched by the grave accent, and the hand-over
// to the handlers of "$", "@", "(" and "~".
#pragma once

#include "compiler/run/run_state.h"

namespace varnel {

void TranslateScript(RunState& state);

}  // namespace varnel
