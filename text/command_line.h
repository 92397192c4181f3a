// Splits a raw command line into tokens the way the compiler reads its
// arguments on Windows: blanks and control bytes separate, double quotes
// group and are dropped, an empty quote pair where a token would start is
// skipped, and there are no escapes. The same rule splits bytes and the
// UTF-16 of the wide command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// Every token, the program's own name first; a NUL byte ends the line.
std::vector<std::string> SplitCommandLine(std::string_view line);
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);

// The arguments after the program's name, up to the first empty token.
std::vector<std::string> CommandLineArguments(std::string_view line);
std::vector<std::wstring> CommandLineArguments(std::wstring_view line);

}  // namespace varnel
