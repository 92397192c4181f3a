// JSON text written straight into a string, for answers too large to build
// as a tree first (the completion list of every declared variable).
#pragma once

#include <string>
#include <string_view>

namespace varnel {

// A JSON string of utf8, quotes included, escaped as the JSON library dumps
// it; malformed UTF-8 becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace varnel
