#include "launcher/compiler_location.h"

namespace varnel::launcher {

std::string_view CompilerFileName(PathStyle style) {
  return style == PathStyle::Windows ? "Varnel_2B.exe" : "Varnel_2B";
}

std::string LocateCompiler(std::string_view own_program, PathStyle style,
                           const std::function<bool(const std::string&)>& is_program) {
  const std::string_view separators = style == PathStyle::Windows ? "\\/" : "/";
  const std::size_t end = own_program.find_last_of(separators);
  const std::string name(CompilerFileName(style));
  // Without a folder of its own the candidate would be relative to the
  // current directory, which is exactly what must not be tried first.
  if (end == std::string_view::npos) return name;
  const std::string beside = std::string(own_program.substr(0, end + 1)) + name;
  return is_program(beside) ? beside : name;
}

}  // namespace varnel::launcher
