// What a pair compiles to, in memory: the compiler's own run over the two
// texts, with every fast path, its output kept in a string.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnel {

// The output, or nullopt when the compiler stops at an error or runs out of
// memory.
std::optional<std::string> CompilePair(std::string_view declarations, std::string_view script);

}  // namespace varnel
