// Script-local declarations "~NAME = v1" and the clearing "~~".
#pragma once

#include "compiler/run/run_state.h"

namespace varnel {

// Entered on the "~"; leaves nothing in the output.
void ParseLocalDeclaration(RunState& state);

}  // namespace varnel
