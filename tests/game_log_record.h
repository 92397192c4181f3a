// One error record of the game's log as the game appends it: CR LF, each
// line after the first indented by three blanks, a blank line at the end.
#pragma once

#include <string>
#include <string_view>

namespace varnel {

inline std::string GameLogRecord(std::string_view error, std::string_view location,
                                 std::string_view command = "!!VRv100:S1;") {
  return std::string(">> ErmEngine: ReportErmError\r\n   Error: ") + std::string(error) +
         "\r\n   Location: " + std::string(location) + "\r\n   Context:\r\n   \r\n   " + std::string(command) +
         "\r\n\r\n";
}

}  // namespace varnel
