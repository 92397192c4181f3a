/*
 * Watches the game's log and keeps the errors found there as diagnostics, grouped by the URI of
 * the script they belong to. Configure chooses the log and must come before Look, which reads the
 * new records, places them in the workspace's pairs and returns the URIs whose diagnostics
 * changed. Diagnostics reads the kept errors back, and the Forget methods drop them.
 */
#include "server/game/game_errors.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "mod/mod_scripts.h"
#include "server/game/game_error_places.h"
#include "server/game/game_folder.h"
#include "server/workspace/file_uri.h"
#include "text/cp1251.h"

namespace varnel {

namespace {

// From the place to the end of its line, or nothing at the script's start
// when the place is not known.
Range RangeOf(const std::string& script, const std::optional<ScriptPlace>& place, PositionEncoding encoding) {
  if (!place) return {};
  const Cp1251Text text = DiskText(script);
  const LineMap lines(text, encoding);
  // With the place at offset 20 of a line that spans bytes 8 to 24, the range runs from character
  // 12 to 16. A last line without a break ends with the script.
  std::size_t end = script.find_first_of("\r\n", static_cast<std::size_t>(place->Offset));
  if (end == std::string::npos) end = script.size();
  return {lines.PositionOf(place->Offset), lines.PositionOf(static_cast<std::int32_t>(end))};
}

}  // namespace

GameErrors::GameErrors(Log log, Clock clock) : log_(log), clock_(std::move(clock)), watcher_(std::move(log)) {}

void GameErrors::Configure(const std::string& setting, const std::vector<std::string>& workspace, PathStyle style) {
  // Stored before the early return below, so changed workspace folders count even when the log
  // stays the same.
  workspace_ = workspace;
  const std::string folder = FindGameFolder(setting, workspace.empty() ? "" : workspace.front(), style);
  const std::string log = folder.empty() ? "" : GameLogPath(folder, style);
  // The flag lets the first call through even if both paths are empty, so that the missing game
  // folder is logged.
  if (configured_ && log == watcher_.Path()) return;
  configured_ = true;
  if (folder.empty()) {
    log_("no game folder: the setting gameFolder is empty, and no folder above the workspace holds Mods and Data");
  }
  watcher_.Watch(log);
  // The first look at once: what the log holds already is from before.
  watcher_.Look();
}

std::vector<std::string> GameErrors::Look(Platform& system, PositionEncoding encoding) {
  const std::vector<GameErrorRecord> records = watcher_.Look();
  if (records.empty()) return {};
  const std::string time = clock_();
  std::vector<ModScripts> mods;
  std::vector<GameOutputs> outputs;
  // With the room reserved, the loop does not reallocate mods, and references to its elements stay
  // valid while the outputs are built from them.
  mods.reserve(workspace_.size());
  outputs.reserve(workspace_.size());
  for (const std::string& folder : workspace_) {
    mods.push_back(FindModScripts(folder, system.Style()));
    outputs.emplace_back(mods.back(), system);
  }
  std::vector<std::string> changed;
  for (const GameErrorRecord& record : records) {
    GameErrorPlace placed;
    for (GameOutputs& workspace : outputs) {
      placed = PlaceGameError(record.Location, workspace);
      // The first workspace folder that knows the script wins, even if it could not give an exact
      // place.
      if (!placed.Script.empty()) break;
    }
    if (placed.Script.empty()) {
      log_("the game's error at " + GameLocationText(record.Location) +
           " is in no pair of the workspace: " + placed.Why);
      continue;
    }
    const std::string uri = FileUriOf(placed.Script, system.Style());
    Shown shown{{RangeOf(placed.ScriptText, placed.Place, encoding), GameErrorMessage(record, time, placed)},
                record.Error};
    std::vector<Shown>& errors = errors_[uri];
    // A repeated error replaces its older entry and moves to the end with the new time. The game's
    // own text is compared, because the shown message contains the time and would differ.
    std::erase_if(
        errors, [&](const Shown& old) { return old.Diagnostic.At == shown.Diagnostic.At && old.Error == shown.Error; });
    // The oldest error makes room. Repeats were removed before this, so a repeat in a full list
    // pushes out no other error.
    if (errors.size() == kMostPerScript) errors.erase(errors.begin());
    errors.push_back(std::move(shown));
    if (std::find(changed.begin(), changed.end(), uri) == changed.end()) changed.push_back(uri);
  }
  return changed;
}

std::vector<GameDiagnostic> GameErrors::Diagnostics(const std::string& script_uri) const {
  std::vector<GameDiagnostic> diagnostics;
  const auto found = errors_.find(script_uri);
  if (found == errors_.end()) return diagnostics;
  for (const Shown& shown : found->second) diagnostics.push_back(shown.Diagnostic);
  return diagnostics;
}

// True when the script had errors to drop.
bool GameErrors::Forget(const std::string& script_uri) { return errors_.erase(script_uri) > 0; }

std::vector<std::string> GameErrors::Scripts() const {
  std::vector<std::string> uris;
  for (const auto& [uri, errors] : errors_) uris.push_back(uri);
  return uris;
}

std::vector<std::string> GameErrors::ForgetAll() {
  // The URIs are gathered before the clearing, which would leave none to return.
  std::vector<std::string> uris = Scripts();
  errors_.clear();
  return uris;
}

std::string LocalTimeOfDay() {
  const std::time_t now = std::time(nullptr);
  // The time takes 8 characters and a terminator; if the conversion fails, the text stays empty.
  char text[16] = "";
  // The server reads one message at a time: no other thread shares the result.
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%H:%M:%S", local);
  return text;
}

}  // namespace varnel
