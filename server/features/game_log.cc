/*
 * Passes the client's settings and folders to GameErrors and turns what it holds into diagnostics.
 * Look and the Forget methods only change that store and return the script URIs affected; the
 * caller must publish those again, with DiagnosticsOn giving the game's share of each.
 */
#include "server/features/game_log.h"

#include "server/protocol/positions_json.h"
#include "server/workspace/file_uri.h"

namespace varnel {

void GameLog::Configure(FeatureContext& context) {
  errors_.Configure(context.Client.GameFolder, context.Store.Folders(), context.Style());
}

std::vector<std::string> GameLog::Look(FeatureContext& context) {
  return errors_.Look(context.Store.System(), context.Client.Encoding);
}

Json GameLog::DiagnosticsOn(const std::string& uri) const {
  Json diagnostics = Json::array();
  for (const GameDiagnostic& shown : errors_.Diagnostics(uri)) {
    diagnostics.push_back({{"range", {{"start", ToJson(shown.At.Start)}, {"end", ToJson(shown.At.End)}}},
                           {"severity", 1},
                           {"source", "игра"},
                           {"message", shown.Message}});
  }
  return diagnostics;
}

std::vector<std::string> GameLog::ForgetPair(FeatureContext& context, const std::string& uri) {
  // Errors are kept under the script's URI, so the declarations' URI has to be mapped to it first.
  const std::optional<PairUris> uris = PairUrisOf(uri, context.Style());
  if (!uris || !errors_.Forget(uris->Script)) return {};
  return {uris->Script};
}

std::vector<std::string> GameLog::ForgetBelow(const std::string& folder_uri) {
  std::string prefix = folder_uri;
  // Without the slash, forgetting "/mod" would also take the scripts below "/mod2".
  if (!prefix.ends_with('/')) prefix += '/';
  std::vector<std::string> forgotten;
  for (const std::string& uri : errors_.Scripts()) {
    if (uri.starts_with(prefix) && errors_.Forget(uri)) forgotten.push_back(uri);
  }
  return forgotten;
}

}  // namespace varnel
