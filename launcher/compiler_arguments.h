// What the compiler receives from the launcher's edit text, and the text
// that hands it a chosen path whole.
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

// The edit text for a path chosen in the dialog: between double quotes when
// it holds a blank, so the compiler's splitting keeps it whole; else as it is.
// A path holding a double quote cannot be passed whole at all.
std::string EditTextForChosenPath(std::string_view path);

}  // namespace varnel::launcher
