#include "launcher/compiler_arguments.h"

#include "text/command_line.h"

namespace varnel::launcher {

std::vector<std::string> CompilerArguments(std::string_view edit_text) {
  // The shell puts the program's name and a blank before the parameters.
  std::string line = "Varnel_2B ";
  line += edit_text;
  return CommandLineArguments(line);
}

}  // namespace varnel::launcher
