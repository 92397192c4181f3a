// The command varnel.compileAll: every pair below a folder compiled as
// "Varnel_Mod build" compiles it (side by side, each as Varnel_2B started in
// its folder, a pair whose output is newer than both its files skipped), on
// the files as saved; the same summary and one line a failure.
#pragma once

#include <string>

#include "platform/platform.h"

namespace varnel {

struct CompileAllOutcome {
  bool Succeeded = false;  // every pair built or unchanged
  std::string Text;        // UTF-8: the summary, then a line for each failure
  friend bool operator==(const CompileAllOutcome&, const CompileAllOutcome&) = default;
};

// folder: UTF-8, as the mod tool names its files.
CompileAllOutcome CompileAllInFolder(Platform& system, const std::string& folder);

}  // namespace varnel
