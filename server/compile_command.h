// The command varnel.compile: the real compile of a pair, exactly as
// Varnel_2B started in the script's folder with the script's name makes it
// (output into the parent folder, the same atomic replace and refusals),
// through the system's platform, without a sound.
#pragma once

#include <string>

#include "platform/platform.h"

namespace varnel {

struct CompileOutcome {
  bool Succeeded = false;
  std::string Text;  // UTF-8: the output's path, or the compiler's message
};

// script_path: the .erm (or .txt) of the pair, in the system's encoding.
CompileOutcome CompileInFolder(Platform& system, const std::string& script_path);

}  // namespace varnel
