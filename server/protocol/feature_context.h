// What every feature's adapter works with: the workspace, what the client
// asked for at the start and in its settings, and the way back to the
// client. Made by the dispatch, passed to each adapter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "analysis/pair_analysis.h"
#include "server/protocol/json_rpc.h"
#include "server/workspace/positions.h"
#include "server/workspace/workspace_store.h"

namespace varnel {

struct ClientOptions {
  PositionEncoding Encoding = PositionEncoding::Utf16;
  bool CompileOnSave = false;
  bool InlayHints = true;       // what each reference becomes, after it
  bool RussianTitles = true;    // the quick fixes' titles, by the client's locale
  bool WatchOnRequest = false;  // the client takes a request for file events
  std::string RootUri;          // the workspace's folder from initialize, for the commands
  std::string GameFolder;       // the game's folder as set; empty: looked for above the workspace
};

// The request's document: its pair, the file of the pair, the offset of the
// request's "position" when asked for.
struct DocumentPlace {
  StoredPair* Pair = nullptr;  // nullptr for a document the server does not hold
  PairFile File = PairFile::Script;
  std::int32_t Offset = 0;
};

// The declaration whose name or reference is at the request's "position".
struct DeclarationPlace {
  StoredPair* Pair = nullptr;  // nullptr for a document the server does not hold
  const PairAnalysis* Analysis = nullptr;
  int Index = -1;  // into Analysis->Declarations; -1 when there is none
  const Declaration& Declared() const { return Analysis->Declarations[static_cast<std::size_t>(Index)]; }
};

struct FeatureContext {
  WorkspaceStore& Store;
  const ClientOptions& Client;
  // A message to the client, a notification or a request of the server's.
  std::function<void(const Json&)> Send;
  std::function<void(const std::string&)> Log;

  PathStyle Style() const { return Store.System().Style(); }
  // window/showMessage; paths from the disk may hold any byte, shown as the
  // terminal shows them.
  void ShowMessage(int type, const std::string& text) const;
  // The file name a URI ends in, as messages name it; the URI itself when
  // it names no file.
  std::string FileName(const std::string& uri) const;

  // params.textDocument, and params.position when with_position.
  DocumentPlace Locate(const Json& params, bool with_position) const;
  DeclarationPlace DeclarationAt(const Json& params) const;
};

}  // namespace varnel
