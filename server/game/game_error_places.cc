/*
 * Traces an error position in a compiled output back to the script it was compiled from. The
 * result has three outcomes: script and place, script alone with a reason, or a reason alone.
 * Callers tell them apart by an empty Script and an unset Place.
 */
#include "server/game/game_error_places.h"

#include "text/cp1251.h"

namespace varnel {

std::string GameLocationText(const GameLocation& location) {
  return Cp1251ToUtf8(location.Script) + ":" + std::to_string(location.Place.Line) + ":" +
         std::to_string(location.Place.Pos);
}

GameErrorPlace PlaceGameError(const GameLocation& location, GameOutputs& outputs) {
  GameErrorPlace placed;
  // The game's names are Windows-1251, the mod's paths UTF-8.
  const std::string script = Cp1251ToUtf8(location.Script);
  const std::vector<std::size_t> pairs = outputs.Named(script);
  // The output's name must lead to exactly one pair; with two candidates, none is picked.
  if (pairs.size() != 1) {
    placed.Why = pairs.empty() ? "no pair of the workspace compiles to " + script
                               : "several pairs of the workspace compile to " + script;
    return placed;
  }
  const MappedOutput& mapped = outputs.Mapped(pairs.front());
  // Without a map the pair is still known, so its script is returned and the error can be shown
  // there without an exact place.
  if (!mapped.Map) {
    placed.Script = mapped.ScriptLabel;
    placed.ScriptText = mapped.Script;
    placed.Why = Cp1251ToUtf8(mapped.Refusal);
    return placed;
  }
  const std::optional<ScriptPlace> at = mapped.Map->ScriptPlaceOf(location.Place);
  // Script stays empty here, so the caller treats the error as belonging to no pair.
  if (!at) {
    // The game ran another file of that name than the pair's output.
    placed.Why = mapped.OutputLabel + " has no place " + std::to_string(location.Place.Line) + ":" +
                 std::to_string(location.Place.Pos);
    return placed;
  }
  placed.Script = mapped.ScriptLabel;
  placed.ScriptText = mapped.Script;
  placed.Place = at;
  return placed;
}

std::string GameErrorMessage(const GameErrorRecord& record, std::string_view time, const GameErrorPlace& place) {
  std::string message = Cp1251ToUtf8(record.Error) + " (в игре, " + std::string(time) + ")";
  if (!place.Place) message += "\n" + GameLocationText(record.Location) + ": " + place.Why;
  return message;
}

}  // namespace varnel
