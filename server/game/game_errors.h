// The errors the game reported in its log, as diagnostics on the scripts of
// the workspace's pairs: each on the script place its failing bytes came
// from, with the game's text and the time it was read. They stay until the
// pair is compiled again or the user clears them; the same error at the same
// place again is one diagnostic, with the later time.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "server/game/game_log_watcher.h"
#include "server/workspace/positions.h"

namespace varnel {

// One error as the editor shows it on its script.
struct GameDiagnostic {
  Range At;             // from the place to its line's end; the script's start when the place is not known
  std::string Message;  // UTF-8
};

class GameErrors {
 public:
  using Log = std::function<void(const std::string&)>;
  // The local time of day, "21:14:05".
  using Clock = std::function<std::string()>;
  // Errors kept on one script at most: a game that fails in a loop writes
  // one record after another.
  static constexpr std::size_t kMostPerScript = 100;

  GameErrors(Log log, Clock clock);

  // The game's folder as set ("" to look for it) and the workspace's folders
  // (UTF-8 paths, the first one's for the search): the log is watched from now.
  void Configure(const std::string& setting, const std::vector<std::string>& workspace, PathStyle style);

  // The records the game has added since the last look, placed in the pairs
  // of the workspace through system, which holds the pairs' files as the
  // editor does; the script URIs whose errors changed.
  std::vector<std::string> Look(Platform& system, PositionEncoding encoding);

  // Whether a log is watched: the looks are worth making.
  bool Watching() const { return !watcher_.Path().empty(); }

  // The errors on a script, the earliest first.
  std::vector<GameDiagnostic> Diagnostics(const std::string& script_uri) const;
  // The pair of the script was compiled again: true when it had errors.
  bool Forget(const std::string& script_uri);
  // The script URIs that have errors.
  std::vector<std::string> Scripts() const;
  // All cleared: the script URIs that had errors.
  std::vector<std::string> ForgetAll();

 private:
  struct Shown {
    GameDiagnostic Diagnostic;
    std::string Error;  // the game's own text: the same error at the same place is one
  };

  Log log_;
  Clock clock_;
  GameLogWatcher watcher_;
  bool configured_ = false;  // the game's folder looked for once, and said when there is none
  std::vector<std::string> workspace_;
  std::map<std::string, std::vector<Shown>> errors_;  // by script URI
};

// The system's local time of day, "21:14:05".
std::string LocalTimeOfDay();

}  // namespace varnel
