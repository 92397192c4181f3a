// The build of a whole mod: every pair compiled exactly as Varnel_2B started
// in the pair's folder compiles it (the output in the parent of that folder,
// the same atomic replace, refusals and messages), in-process and side by
// side, without a sound.
#pragma once

#include <vector>

#include "mod/mod_check.h"
#include "mod/mod_scripts.h"
#include "platform/platform.h"

namespace varnel {

enum class BuildOutcome { Built, Failed, Unchanged };

struct PairBuild {
  std::size_t Script = 0;  // index into the mod's scripts
  BuildOutcome Outcome = BuildOutcome::Built;
  std::vector<ModError> Errors;  // the compiler's message, when it failed
};

// every: compile also the pairs whose output is newer than both their files.
std::vector<PairBuild> BuildMod(const ModScripts& mod, Platform& system, bool every);

}  // namespace varnel
