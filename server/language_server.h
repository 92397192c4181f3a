// The LSP handlers: documents in, the compiler's knowledge of the pair out.
// Everything the analysis says is in Windows-1251 bytes and byte offsets;
// this layer turns it into UTF-8 and positions.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/pair_analysis.h"
#include "platform/platform.h"
#include "server/document_texts.h"
#include "server/documents.h"
#include "server/file_uri.h"
#include "server/json_rpc.h"
#include "server/oversized_message.h"
#include "server/positions.h"
#include "server/workspace_store.h"
#include "text/cp1251.h"

namespace varnel {

class LanguageServer {
 public:
  // One message body to the client, as JSON text.
  using Sink = std::function<void(std::string_view)>;
  using Log = std::function<void(const std::string&)>;

  // platform: the system's, for the other file of a pair and the compile.
  LanguageServer(Platform& platform, Sink send, Log log);
  ~LanguageServer();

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

  bool Exited() const { return exit_code_.has_value(); }
  // At the end of the input without "exit": 0 only after "shutdown".
  int ExitCode() const { return exit_code_.value_or(shut_down_ ? 0 : 1); }

 private:
  struct PairState;

  void Register();
  Json Initialize(const Json& params);
  void Recheck(const std::string& uri);
  // The other open pairs whose ledger warnings a change elsewhere moved.
  void RecheckOthers(const std::string& uri);
  // The ledger's warnings on the workspace's files that no open pair shows,
  // published again where they moved.
  void PublishClosed();
  // A document's text for the workspace's ledger; nullptr once it is closed.
  void ShareText(const std::string& uri);
  PairState* PairOf(const std::string& uri);
  // A document's text as the editor holds it, else from disk; nullptr when
  // there is none, with the compiler's message in failure (UTF-8) when the
  // file is there but cannot be read.
  std::shared_ptr<const Cp1251Text> LoadText(const std::string& uri, std::string* failure = nullptr);
  void ShowMessage(int type, const std::string& text);
  // The document text lifted out of the message in hand at the place of value.
  Cp1251Text TakeText(const Json& value);
  void Send(const Json& message) { send_(SerializeJson(message)); }
  void Publish(const std::string& uri, Json diagnostics);
  void CompilePair(const std::string& uri);
  void CompileAll(const std::string& folder_uri);

  // The pair of the request's document, its file, and the offset of its
  // "position" when asked; nullptr for a document the server does not hold.
  PairState* Locate(const Json& params, PairFile& file, std::int32_t* offset);
  // The declaration whose name or reference is at the request's "position".
  struct UnderCursor {
    PairState* Pair = nullptr;  // nullptr for a document the server does not hold
    const PairAnalysis* Analysis = nullptr;
    int Index = -1;  // into Analysis->Declarations; -1 when there is none
    const Declaration& Declared() const { return Analysis->Declarations[static_cast<std::size_t>(Index)]; }
  };
  UnderCursor DeclarationUnderCursor(const Json& params);
  std::string FileName(const std::string& uri) const;
  std::string DeclaredAt(PairState& pair, const Declaration& declaration);
  std::string OthersOnRegister(PairState& pair, const Declaration& declaration, std::int32_t index);
  JsonText WorkspaceEdit(PairState& pair, const std::vector<TextEdit>& edits);

  RpcResult Completion(const Json& params);
  Json Hover(const Json& params);
  Json Definition(const Json& params);
  RpcResult References(const Json& params);
  Json DocumentSymbols(const Json& params);
  Json InlayHints(const Json& params);
  RpcResult Rename(const Json& params);
  Json CodeActions(const Json& params);
  Json ExecuteCommand(const Json& params);
  Json WhereFromGame(const std::string& place, const std::string& folder_uri);

  Platform& platform_;
  Sink send_;
  Log log_;
  JsonRpcDispatcher rpc_;
  OpenDocuments documents_;
  PositionEncoding encoding_ = PositionEncoding::Utf16;
  bool initialized_ = false;
  bool shut_down_ = false;
  bool compile_on_save_ = false;
  WorkspaceStore workspace_;
  std::string root_uri_;           // the workspace's folder from initialize, for varnel.compileAll
  bool inlay_hints_ = true;        // what each reference becomes, after it
  bool watch_on_request_ = false;  // the client takes a request for file events
  bool russian_titles_ = true;     // the quick fixes' titles, by the client's locale
  std::optional<int> exit_code_;
  DocumentTextLifter lifter_;
  std::vector<Cp1251Text> lifted_;  // the texts of the message in hand
  // Pairs by the script's URI.
  std::map<std::string, std::unique_ptr<PairState>, std::less<>> pairs_;
  // Script URIs of the pairs a save asked to compile, in the order asked.
  std::vector<std::string> compiles_on_save_;
  // Script URIs of the pairs whose other file was said to be unreadable.
  std::vector<std::string> unreadable_;
  // The ledger's warnings last published on files of no open pair, by URI.
  std::map<std::string, std::string, std::less<>> closed_shown_;
  // The documents the user was told are too large.
  std::vector<std::string> told_too_large_;
};

}  // namespace varnel
