// The language server's dispatch: the protocol's lifecycle, the editor's
// documents into the workspace store, the settings, and each request handed
// to its feature's adapter (server/features). Everything the analysis says
// is in Windows-1251 bytes and byte offsets; the adapters turn it into UTF-8
// and positions.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "server/document_texts.h"
#include "server/features/diagnostics.h"
#include "server/features/game_log.h"
#include "server/oversized_message.h"
#include "server/protocol/feature_context.h"
#include "server/protocol/json_rpc.h"
#include "server/workspace/workspace_store.h"

namespace varnel {

class LanguageServer {
 public:
  // One message body to the client, as JSON text.
  using Sink = std::function<void(std::string_view)>;
  using Log = std::function<void(const std::string&)>;

  // platform: the system's, for the other file of a pair and the compile.
  LanguageServer(Platform& platform, Sink send, Log log);

  // One message body from the client; responses and notifications go to send.
  void Handle(std::string body);
  // What has arrived of the next body, length bytes in all, while the rest
  // of it is on its way: its texts are decoded meanwhile.
  void Prepare(std::string_view arrived, std::size_t length) { lifter_.Advance(arrived, length); }

  // A message over the size limit, passed over unread: a request is
  // answered with an error, and the user is told once of each document
  // whose text it held.
  void HandleOversized(const OversizedMessage& message);

  // Work put off until the client pauses: the compiles that saves asked for,
  // one for each pair however many saves came meanwhile.
  bool HasDeferredWork() const { return !compiles_on_save_.empty(); }
  // The client has paused: the deferred work is done.
  void Idle();

  // The game's log is watched: it is looked at now and then.
  bool WatchesGameLog() const { return game_log_.Watching(); }
  // What the game has added to its log shown on the scripts it names.
  void LookAtGameLog();

  bool Exited() const { return exit_code_.has_value(); }
  // At the end of the input without "exit": 0 only after "shutdown".
  int ExitCode() const { return exit_code_.value_or(shut_down_ ? 0 : 1); }

 private:
  void Register();
  // A feature's adapter as the handler of a request.
  template <class Adapter>
  void OnRequest(const std::string& method, Adapter adapter) {
    rpc_.OnRequest(method, [this, adapter](const Json& params) -> RpcResult { return adapter(context_, params); });
  }
  Json Initialize(const Json& params);
  void Configure(const Json& settings);
  void LogCut();
  // The documents' texts lifted out of the message in hand are handed to the
  // handlers of didOpen and didChange.
  void DidOpen(Json& params, std::vector<Cp1251Text>& texts);
  void DidChange(Json& params, std::vector<Cp1251Text>& texts);
  void DidClose(const Json& params);
  void DidSave(const Json& params);
  void WatchedFilesChanged(const Json& params);
  // workspace/executeCommand: the game's errors cleared here, the other
  // commands by their adapter, a compile making its pairs' errors from the
  // game old.
  Json ExecuteCommandHere(const Json& params);
  void Republish(const std::vector<std::string>& uris);

  WorkspaceStore store_;
  ClientOptions client_;
  Log log_;
  FeatureContext context_;
  DiagnosticsPublisher diagnostics_;
  GameLog game_log_;
  Sink send_;
  JsonRpcDispatcher rpc_;
  bool initialized_ = false;
  bool shut_down_ = false;
  std::optional<int> exit_code_;
  DocumentTextLifter lifter_;
  // Script URIs of the pairs a save asked to compile, in the order asked.
  std::vector<std::string> compiles_on_save_;
  // The documents the user was told are too large.
  std::vector<std::string> told_too_large_;
};

}  // namespace varnel
