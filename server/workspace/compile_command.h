// The command varnel.compile: the real compile of a pair, exactly as
// Varnel_2B started in the script's folder with the script's name makes it
// (output into the parent folder, the same atomic replace and refusals),
// through the system's platform, without a sound. The files the editor holds
// open are compiled as the editor shows them, unsaved edits included.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "text/cp1251.h"

namespace varnel {

// A file of the pair open in the editor: its path in UTF-8
// and the text the editor shows.
struct EditorFile {
  std::string Path;
  std::shared_ptr<const Cp1251Text> Text;
};

struct CompileOutcome {
  bool Succeeded = false;
  // UTF-8: the output's path, or the compiler's message; then, when the
  // editor's text of a file differs from the file on disk, a line that says so.
  std::string Text;
};

// A message of the compiler in UTF-8 with LF line ends, its paths shown as
// their own characters.
std::string MessageToUtf8(const Message& message);

// script_path: the .erm (or .txt) of the pair, in UTF-8 as the editor names it.
// A file in open is read from there instead of from disk.
CompileOutcome CompileInFolder(Platform& system, const std::string& script_path,
                               const std::vector<EditorFile>& open = {});

}  // namespace varnel
