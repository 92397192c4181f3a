// Which program file the launcher starts as the compiler.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace varnel::launcher {

// "Varnel_2B", or "Varnel_2B.exe" on Windows.
std::string_view CompilerFileName(PathStyle style);

// The compiler beside the launcher's own program file, by its full path, when
// is_program says it is there; otherwise the bare name, which the system
// looks up as it looks up any program. Looking beside the launcher first
// keeps a program planted in the current directory from being started.
std::string LocateCompiler(std::string_view own_program, PathStyle style,
                           const std::function<bool(const std::string&)>& is_program);

}  // namespace varnel::launcher
