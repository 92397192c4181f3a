// One run of the compiler: five stages in a fixed order, every failure an
// exception caught here, so each stage can be tested in-process.
#pragma once

#include "compiler/stage/run_state.h"
#include "platform/platform.h"

namespace varnel {

// The message of a load that failed, as the run shows it; path as the run
// names the file.
Message LoadFailureMessage(LoadStatus status, const NativePath& path);
// The message of a file of the pair that is not there (a folder of its name
// included): path is BasePath + ".txt" or + ".erm".
Message MissingFileMessage(const NativePath& path, bool declaration_file);

void LoadDeclarationFile(RunState& state, Platform& platform);
void LoadScriptFile(RunState& state, Platform& platform);
void WriteOutputScript(RunState& state, Platform& platform);

// All five stages; a failure throws CompileError.
void CompileFiles(RunState& state, Platform& platform);

// The program: runs the stages, shows a failure, plays the sound after a
// success. Returns the exit status: 0 after success, 1 after a failure.
int RunCompiler(Platform& platform);

}  // namespace varnel
