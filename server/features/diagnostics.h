// textDocument/publishDiagnostics: the characters Windows-1251 lacks, every
// error the compiler would stop at and the register ledger's warnings of
// each pair, of every pair of the workspace, open or not; each file's
// published again when what it shows moved.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/protocol/feature_context.h"

namespace varnel {

class DiagnosticsPublisher {
 public:
  // Diagnostics that others have on a file, published with its own.
  using Others = std::function<Json(const std::string& uri)>;
  void AddOthers(Others others) { others_ = std::move(others); }
  // The file's diagnostics published again: its own as last published and
  // the others' as they are now.
  void Republish(FeatureContext& context, const std::string& uri);

  // The pair of a URI of either file loaded again from the editor's texts
  // and the disk, and its diagnostics published.
  void Recheck(FeatureContext& context, const std::string& uri);
  // The other held pairs whose ledger warnings a change of uri's pair moved,
  // checked again; and the warnings on files of no held pair.
  void RecheckOthers(FeatureContext& context, const std::string& uri);
  // Every pair of the workspace and every other held pair checked again
  // (their closed files may have changed on disk, the folders may be other
  // ones), what was said of pairs no longer held withdrawn, and the warnings
  // on files of no held pair.
  void RecheckAll(FeatureContext& context);
  // The ledger's warnings on the workspace's files that no held pair shows,
  // published again where they moved.
  void PublishClosed(FeatureContext& context);
  // Neither file of the pair of uri is open any more: what was said about
  // them is withdrawn and the pair let go.
  void Withdraw(FeatureContext& context, const std::string& uri);

 private:
  // quiet: a closed file that never showed anything is not told it has
  // nothing now (the workspace's hundreds of clean files).
  void Publish(FeatureContext& context, const std::string& uri, Json diagnostics, bool quiet = false);
  // Both files of a pair with nothing to show.
  void Clear(FeatureContext& context, const PairUris& uris, bool quiet = false);
  bool ForgetUnreadable(const std::string& script_uri);

  Others others_;
  // The own diagnostics last published on each file that has any.
  std::map<std::string, Json, std::less<>> own_;
  // Script URIs of the pairs whose other file was said to be unreadable.
  std::vector<std::string> unreadable_;
  // The ledger's warnings last published with each held pair, by its
  // script's URI, as JSON.
  std::map<std::string, std::array<std::string, 2>, std::less<>> ledger_shown_;
  // The ledger's warnings last published on files of no held pair, by URI.
  std::map<std::string, std::string, std::less<>> closed_shown_;
  // The URIs each pair was last published under, by its script's PathKey.
  std::map<std::string, PairUris, std::less<>> published_;
  // The URIs whose last diagnostics were not empty.
  std::set<std::string, std::less<>> shown_;
};

}  // namespace varnel
