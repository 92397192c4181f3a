#include "launcher/compiler_arguments.h"

#include <algorithm>

#include "text/command_line.h"

namespace varnel::launcher {

std::vector<std::string> CompilerArguments(std::string_view edit_text) {
  // The shell puts the program's name and a blank before the parameters.
  std::string line = "Varnel_2B ";
  line += edit_text;
  return CommandLineArguments(line);
}

std::string EditTextForChosenPath(std::string_view path) {
  // Every byte from 1 to 32 separates arguments, not only the space.
  const bool has_blank =
      std::any_of(path.begin(), path.end(), [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= 32; });
  if (!has_blank) return std::string(path);
  std::string text = "\"";
  text += path;
  text += '"';
  return text;
}

}  // namespace varnel::launcher
