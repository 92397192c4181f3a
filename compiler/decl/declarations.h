// The declaration file parser: constants, variables and comments of the
// ".txt" file into Constants and GlobalVariables.
#pragma once

#include "compiler/run/run_state.h"

namespace varnel {

// Scans the whole file at the cursor; ends the run at the first error.
void ParseDeclarations(RunState& state);

}  // namespace varnel
