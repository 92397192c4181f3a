// textDocument/publishDiagnostics: the characters Windows-1251 lacks, the
// compiler's error and the register ledger's warnings of each pair, each
// file's published again when what it shows moved.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "server/protocol/feature_context.h"

namespace varnel {

class DiagnosticsPublisher {
 public:
  // The pair of a URI of either file loaded again from the editor's texts
  // and the disk, and its diagnostics published.
  void Recheck(FeatureContext& context, const std::string& uri);
  // The other held pairs whose ledger warnings a change of uri's pair moved,
  // checked again; and the warnings on files of no held pair.
  void RecheckOthers(FeatureContext& context, const std::string& uri);
  // Every held pair checked again (their closed files may have changed on
  // disk), and the warnings on files of no held pair.
  void RecheckAll(FeatureContext& context);
  // The ledger's warnings on the workspace's files that no held pair shows,
  // published again where they moved.
  void PublishClosed(FeatureContext& context);
  // Neither file of the pair of uri is open any more: what was said about
  // them is withdrawn and the pair let go.
  void Withdraw(FeatureContext& context, const std::string& uri);

 private:
  void Publish(FeatureContext& context, const std::string& uri, Json diagnostics);
  bool ForgetUnreadable(const std::string& script_uri);

  // Script URIs of the pairs whose other file was said to be unreadable.
  std::vector<std::string> unreadable_;
  // The ledger's warnings last published with each held pair, by its
  // script's URI, as JSON.
  std::map<std::string, std::array<std::string, 2>, std::less<>> ledger_shown_;
  // The ledger's warnings last published on files of no held pair, by URI.
  std::map<std::string, std::string, std::less<>> closed_shown_;
};

}  // namespace varnel
