// Entry of Varnel_Mod.
#include "mod/mod_tool.h"
#include "platform/console_tool.h"
#include "platform/memory.h"
#include "platform/platform.h"

namespace {

class SystemConsole final : public varnel::ToolConsole {
 public:
  void Line(varnel::ConsoleStream stream, const varnel::Message& message) override {
    varnel::WriteConsoleLine(stream, message);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // A check or a build makes and drops a pair's text and analysis pair after pair.
  varnel::KeepFreedMemory();
  const auto platform = varnel::MakeSystemPlatform(argc, argv);
  SystemConsole console;
  // build compiles pairs side by side.
  varnel::PrepareForOutputsSideBySide();
  // The tool names files in UTF-8 (on POSIX, the bytes as they are); each
  // becomes the system's own path where it reaches the file functions.
  std::vector<std::string> arguments;
  for (const varnel::NativePath& argument : platform->Arguments()) arguments.push_back(argument.Utf8());
  return varnel::RunModTool(arguments, *platform, console);
}
