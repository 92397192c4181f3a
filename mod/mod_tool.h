// Varnel_Mod: the commands check, build, registers, where and names over a
// mod folder, --help and --version. Status 0 on success, 1 when a pair has an
// error (or, with --strict, a warning; for where, when there is no such
// place), 2 for a wrong command line, a folder that does not exist or one
// without a pair.
#pragma once

#include <string>
#include <vector>

#include "platform/console_tool.h"
#include "platform/platform.h"
#include "text/message.h"

namespace varnel {

class ToolConsole {
 public:
  virtual ~ToolConsole() = default;
  virtual void Line(ConsoleStream stream, const Message& message) = 0;
};

// arguments: those after the program's name.
int RunModTool(const std::vector<std::string>& arguments, Platform& system, ToolConsole& console);

}  // namespace varnel
