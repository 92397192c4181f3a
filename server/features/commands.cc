/*
 * Carries out the commands an editor sends through workspace/executeCommand. ExecuteCommand picks
 * the command and checks its arguments, then a helper turns the URI into a path in the client's
 * path style and hands the work to the workspace code. A request that makes no sense is answered
 * with an RpcError, while the outcome of the work itself reaches the user as a message. The two
 * compile commands answer null; varnel.whereFromGame answers a location when it finds one.
 */
#include "server/features/commands.h"

#include <vector>

#include "server/protocol/positions_json.h"
#include "server/workspace/compile_all_command.h"
#include "server/workspace/compile_command.h"
#include "server/workspace/file_uri.h"
#include "server/workspace/where_command.h"

namespace varnel {

namespace {

void CompileAll(FeatureContext& context, const std::string& folder_uri) {
  const std::optional<std::string> path = PathOfFileUri(folder_uri, context.Style());
  // A URI that is no file path is the caller's mistake and becomes an RPC error. A well-formed
  // path to a folder that does not exist goes on and comes back as a failed outcome.
  if (!path) throw RpcError(rpc_error::kInvalidParams, "Not a folder: " + folder_uri);
  const CompileAllOutcome outcome = CompileAllInFolder(context.Store.System(), *path);
  // In the protocol message type 3 is information and 1 is an error.
  context.ShowMessage(outcome.Succeeded ? 3 : 1, outcome.Text);
}

// The place in the script, as a location the editor opens; null after
// telling the user why there is none.
Json Where(FeatureContext& context, const std::string& place, const std::string& folder_uri) {
  const std::optional<std::string> path = PathOfFileUri(folder_uri, context.Style());
  if (!path) throw RpcError(rpc_error::kInvalidParams, "Not a folder: " + folder_uri);
  // The client's encoding goes along because the column in the answer is counted in the editor's
  // units.
  const WhereOutcome outcome = WhereFromGame(context.Store.System(), *path, place, context.Client.Encoding);
  if (!outcome.Uri) {
    context.ShowMessage(1, outcome.Text);
    return nullptr;
  }
  // Start and end are the same, so the editor gets a point and not a selection.
  return {{"uri", *outcome.Uri}, {"range", {{"start", ToJson(outcome.At)}, {"end", ToJson(outcome.At)}}}};
}

}  // namespace

// These strings must match the ones ExecuteCommand compares with, or an announced command would be
// refused as unknown.
Json CommandNames() { return {"varnel.compile", "varnel.compileAll", "varnel.whereFromGame"}; }

void CompilePair(FeatureContext& context, const std::string& uri) {
  const std::optional<PairUris> uris = PairUrisOf(uri, context.Style());
  // The script's path stands for the pair, whichever of the two files the URI named.
  const std::optional<std::string> path = uris ? PathOfFileUri(uris->Script, context.Style()) : std::nullopt;
  if (!path) throw RpcError(rpc_error::kInvalidParams, "Not a script pair: " + uri);
  // What the editor shows is compiled, saved or not.
  std::vector<EditorFile> open;
  // A file that is not open in the editor is left out of the list, so the list may hold none, one
  // or both.
  for (const std::string& file : {uris->Declarations, uris->Script}) {
    const OpenDocument* document = context.Store.Document(file);
    const std::optional<std::string> file_path = PathOfFileUri(file, context.Style());
    if (document != nullptr && file_path) open.push_back({*file_path, document->Text});
  }
  const CompileOutcome outcome = CompileInFolder(context.Store.System(), *path, open);
  context.ShowMessage(outcome.Succeeded ? 3 : 1, outcome.Text);
}

Json ExecuteCommand(FeatureContext& context, const Json& params) {
  const std::string command = params.at("command").get<std::string>();
  // A client may send arguments as null, and value() then returns that null and not the default,
  // hence the is_array checks before indexing.
  const Json arguments = params.value("arguments", Json::array());
  const std::string& root = context.Client.RootUri;
  if (command == "varnel.compileAll") {
    // The folder given, else the workspace's own.
    if (arguments.is_array() && !arguments.empty() && arguments[0].is_string()) {
      CompileAll(context, arguments[0].get<std::string>());
    } else if (!root.empty()) {
      CompileAll(context, root);
    } else {
      throw RpcError(rpc_error::kInvalidParams, "varnel.compileAll takes the URI of a folder");
    }
    return nullptr;
  }
  if (command == "varnel.whereFromGame") {
    // The place, and the folder given, else the workspace's own.
    if (!arguments.is_array() || arguments.empty() || !arguments[0].is_string()) {
      throw RpcError(rpc_error::kInvalidParams, "varnel.whereFromGame takes the place the game names: quest.erm:120:7");
    }
    // With {"quest.erm:1:1"} alone the workspace root is used; a second argument that is a string
    // takes its place.
    const std::string folder =
        arguments.size() > 1 && arguments[1].is_string() ? arguments[1].get<std::string>() : root;
    if (folder.empty()) throw RpcError(rpc_error::kInvalidParams, "varnel.whereFromGame takes the URI of a folder");
    return Where(context, arguments[0].get<std::string>(), folder);
  }
  // The other two commands have returned by now, so what passes this check is varnel.compile.
  if (command != "varnel.compile") throw RpcError(rpc_error::kInvalidParams, "Unknown command: " + command);
  if (!arguments.is_array() || arguments.empty() || !arguments[0].is_string()) {
    throw RpcError(rpc_error::kInvalidParams, "varnel.compile takes the URI of a file of the pair");
  }
  CompilePair(context, arguments[0].get<std::string>());
  return nullptr;
}

}  // namespace varnel
