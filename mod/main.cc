// Entry of Varnel_Mod.
#include "mod/mod_tool.h"
#include "platform/console_tool.h"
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
  const auto platform = varnel::MakeSystemPlatform(argc, argv);
  SystemConsole console;
  return varnel::RunModTool(platform->Arguments(), *platform, console);
}
