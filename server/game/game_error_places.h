// An error the game reported, placed in a pair of the workspace: the pair
// whose output the game ran, and through the pair's line map the script
// place the failing bytes came from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mod/game_outputs.h"
#include "server/game/game_log_reader.h"

namespace varnel {

struct GameErrorPlace {
  std::string Script;                // UTF-8 path of the pair's script; "" when no pair ran it
  std::string ScriptText;            // its bytes
  std::optional<ScriptPlace> Place;  // none when the map cannot be trusted
  std::string Why;                   // UTF-8: why there is no place, or no pair
};

GameErrorPlace PlaceGameError(const GameLocation& location, GameOutputs& outputs);

// "quest.erm:120:7" as the game wrote it, UTF-8.
std::string GameLocationText(const GameLocation& location);

// What the editor shows, UTF-8: the game's error and when it happened, and
// why it is not on its exact place when it is not.
std::string GameErrorMessage(const GameErrorRecord& record, std::string_view time, const GameErrorPlace& place);

}  // namespace varnel
