// The command varnel.whereFromGame: a place the game names in a compiled
// script ("quest.erm:120:7", or its whole "Location:" line), as the place in
// the pair's script it came from, found as "Varnel_Mod where" finds it.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "server/workspace/positions.h"

namespace varnel {

struct WhereOutcome {
  std::optional<std::string> Uri;  // the script's, when the place was found
  Position At;                     // in the editor's units
  std::string Text;                // UTF-8: why there is no place
};

// folder: UTF-8, as the mod tool names its files; place: UTF-8.
WhereOutcome WhereFromGame(Platform& system, const std::string& folder, const std::string& place,
                           PositionEncoding encoding);

}  // namespace varnel
