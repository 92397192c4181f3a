// What the compiler receives from the launcher's edit text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnel::launcher {

// The arguments the compiler reads when the text is its whole parameter
// string: the text is split by the compiler's own rule, so a path with a
// blank stays whole only between double quotes. Used where programs receive
// their arguments split (Linux); on Windows the text goes on unchanged.
std::vector<std::string> CompilerArguments(std::string_view edit_text);

}  // namespace varnel::launcher
