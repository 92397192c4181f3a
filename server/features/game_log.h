// The errors the game reports in its log as diagnostics with source "игра",
// beside each file's own, and the command varnel.clearGameErrors. The
// log's folder comes from the setting gameFolder, else from above the
// workspace (server/game).
#pragma once

#include <string>
#include <vector>

#include "server/game/game_errors.h"
#include "server/protocol/feature_context.h"

namespace varnel {

class GameLog {
 public:
  static constexpr const char* kClearCommand = "varnel.clearGameErrors";

  explicit GameLog(GameErrors::Log log) : errors_(std::move(log), LocalTimeOfDay) {}

  // The log to watch for the settings and the workspace's folders now.
  void Configure(FeatureContext& context);
  bool Watching() const { return errors_.Watching(); }

  // What the game added since the last look: the script URIs whose errors
  // changed, to be published again.
  std::vector<std::string> Look(FeatureContext& context);

  // The game's errors on a file, to go with its own diagnostics.
  Json DiagnosticsOn(const std::string& uri) const;

  // The pair of either file's URI compiled: its script's URI when it had errors.
  std::vector<std::string> ForgetPair(FeatureContext& context, const std::string& uri);
  // Every pair below a folder compiled.
  std::vector<std::string> ForgetBelow(const std::string& folder_uri);
  std::vector<std::string> ForgetAll() { return errors_.ForgetAll(); }

 private:
  GameErrors errors_;
};

}  // namespace varnel
