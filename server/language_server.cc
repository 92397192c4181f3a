/*
 * Takes the client's messages one body at a time, routes them through the JSON-RPC dispatcher and
 * keeps the workspace store, the diagnostics and the game's log in step with them. The lifter
 * first takes the document texts out of a body, and the didOpen and didChange handlers fetch them
 * by index from a list beside the JSON. initialize sets up the options and folders that the later
 * handlers work with, and a gate holds other methods back until then. Saves only note what to
 * compile; Idle does the compiling.
 */
#include "server/language_server.h"

#include <algorithm>

#include "server/features/code_actions.h"
#include "server/features/commands.h"
#include "server/features/completion.h"
#include "server/features/definition.h"
#include "server/features/document_symbols.h"
#include "server/features/hover.h"
#include "server/features/inlay_hints.h"
#include "server/features/references.h"
#include "server/features/rename.h"
#include "server/features/workspace_symbols.h"
#include "server/free_memory.h"
#include "server/message_framing.h"
#include "server/protocol/positions_json.h"
#include "server/protocol/workspace_folders.h"
#include "server/workspace/file_uri.h"
#include "text/cp1251.h"

#ifndef VARNEL_VERSION
// Used when the build defines no version; it is reported to the client in serverInfo.
#define VARNEL_VERSION "0"
#endif

namespace varnel {

namespace {

// The document text lifted out of the message at the place of value: every
// string at a text's place was lifted, and the message holds its index.
Cp1251Text TakeText(std::vector<Cp1251Text>& texts, const Json& value) {
  // Throws when the value is not a string.
  const std::string& index = value.get_ref<const std::string&>();
  std::size_t at = 0;
  for (const char digit : index) {
    // The bound is tested before each multiplication, so a long run of digits throws instead of
    // overflowing. With 2 texts, "9999" makes at 9, and the next digit finds 9 > 2.
    if (digit < '0' || digit > '9' || at > texts.size()) throw RpcError(rpc_error::kInvalidParams, "no text");
    at = at * 10 + static_cast<std::size_t>(digit - '0');
  }
  // The loop tests at only before it grows, so the final index needs its own check: with 2 texts,
  // "2" passes the loop and fails here.
  if (index.empty() || at >= texts.size()) throw RpcError(rpc_error::kInvalidParams, "no text");
  // The text is moved out, so an index is good for one take.
  return std::move(texts[at]);
}

// A missing key or a value of another type leaves value as it was.
void SetIfBoolean(const Json& object, const char* key, bool& value) {
  if (object.is_object() && object.contains(key) && object[key].is_boolean()) value = object[key].get<bool>();
}

}  // namespace

// Members are built in the order the class declares them: log_ comes before context_ and
// game_log_, which take it, while send_ comes after context_. The lambda reads send_ only when
// called, so nothing may send through context_ before send_ is built.
LanguageServer::LanguageServer(Platform& platform, Sink send, Log log)
    : store_(platform),
      log_(std::move(log)),
      context_{store_, client_, [this](const Json& message) { send_(SerializeJson(message)); }, log_},
      game_log_(log_),
      send_(std::move(send)) {
  rpc_.SetLog(log_);
  diagnostics_.AddOthers([this](const std::string& uri) { return game_log_.DiagnosticsOn(uri); });
  Register();
}

void LanguageServer::Handle(std::string body) {
  std::optional<LiftedBody> lifted = lifter_.Finish(body);
  // Swapping with an empty string lets go of the body's buffer before the handlers run; clear()
  // may keep the capacity.
  std::string().swap(body);
  if (!lifted) {
    log_("parse error: a document's text is not a valid JSON string");
    // The id is null because the request's own id is not known at this point.
    send_(SerializeJson(ErrorResponse(nullptr, rpc_error::kParseError, "Parse error")));
    return;
  }
  std::optional<std::string> response = rpc_.Handle(std::move(lifted->Rest), std::move(lifted->Texts));
  if (response) send_(*response);
}

void LanguageServer::Register() {
  // "exit" passes in any state. Before initialize only it and "initialize" pass; after "shutdown"
  // requests are refused, while notifications still go through.
  rpc_.SetGate([this](const std::string& method, bool is_request) {
    if (method == "exit") return;
    if (!initialized_ && method != "initialize") {
      throw RpcError(rpc_error::kServerNotInitialized, "Server not initialized");
    }
    if (initialized_ && method == "initialize") throw RpcError(rpc_error::kInvalidRequest, "Already initialized");
    if (shut_down_ && is_request) throw RpcError(rpc_error::kInvalidRequest, "Server is shutting down");
  });
  rpc_.OnRequest("initialize", [this](const Json& params) { return Initialize(params); });
  rpc_.OnNotification("initialized", [this](const Json&) {
    // Every pair of the workspace, open or not, says what is wrong with it.
    diagnostics_.RecheckAll(context_);
    // Files changed outside the editor are told of; without this the
    // partner's time on disk is looked at on each change.
    if (client_.WatchOnRequest && !store_.Folders().empty()) {
      // Sent here and not from Initialize, because the client has to get the answer to initialize
      // before the server sends it requests.
      context_.Send(WatchedFilesRegistration());
      store_.SetWatchedByClient(true);
    }
  });
  rpc_.OnRequest("shutdown", [this](const Json&) {
    shut_down_ = true;
    return Json(nullptr);
  });
  // Only the code is recorded; the owner learns of it through Exited and ExitCode and ends the
  // process itself.
  rpc_.OnNotification("exit", [this](const Json&) { exit_code_ = shut_down_ ? 0 : 1; });

  rpc_.OnNotificationWithTexts("textDocument/didOpen", [this](Json& params, auto& texts) { DidOpen(params, texts); });
  rpc_.OnNotificationWithTexts("textDocument/didChange",
                               [this](Json& params, auto& texts) { DidChange(params, texts); });
  rpc_.OnNotification("textDocument/didClose", [this](const Json& params) { DidClose(params); });
  rpc_.OnNotification("textDocument/didSave", [this](const Json& params) { DidSave(params); });
  rpc_.OnNotification("workspace/didChangeWorkspaceFolders", [this](const Json& params) {
    // The folders are set first: LogCut asks the store how its walk ended, and the recheck is to
    // cover the new set of pairs.
    store_.SetFolders(ChangedFolders(store_.Folders(), params, store_.System().Style()));
    LogCut();
    game_log_.Configure(context_);
    diagnostics_.RecheckAll(context_);
  });
  rpc_.OnNotification("workspace/didChangeWatchedFiles", [this](const Json& params) { WatchedFilesChanged(params); });
  rpc_.OnNotification("workspace/didChangeConfiguration", [this](const Json& params) {
    const Json settings = params.value("settings", Json::object());
    // Settings without a "varnel" section leave the current ones in force.
    if (!settings.is_object() || !settings.contains("varnel")) return;
    // client_ takes the new values before the game's log is configured again.
    Configure(settings["varnel"]);
    game_log_.Configure(context_);
  });

  // The features: one adapter each.
  OnRequest("textDocument/completion", Completion);
  OnRequest("textDocument/hover", Hover);
  OnRequest("textDocument/definition", Definition);
  OnRequest("textDocument/references", References);
  OnRequest("textDocument/documentSymbol", DocumentSymbols);
  OnRequest("textDocument/inlayHint", InlayHints);
  OnRequest("textDocument/rename", Rename);
  OnRequest("textDocument/codeAction", CodeActions);
  // Not handed to the adapter directly, since ExecuteCommandHere also brings the game's errors up
  // to date.
  rpc_.OnRequest("workspace/executeCommand",
                 [this](const Json& params) -> RpcResult { return ExecuteCommandHere(params); });
  OnRequest("workspace/symbol", WorkspaceSymbols);
}

// Serves both initialize and later configuration changes. Only the keys present take effect:
// {"inlayHints": false} leaves compileOnSave and the game folder as they were.
void LanguageServer::Configure(const Json& settings) {
  SetIfBoolean(settings, "compileOnSave", client_.CompileOnSave);
  SetIfBoolean(settings, "inlayHints", client_.InlayHints);
  if (settings.is_object() && settings.contains("gameFolder") && settings["gameFolder"].is_string()) {
    client_.GameFolder = settings["gameFolder"].get<std::string>();
  }
}

void LanguageServer::Republish(const std::vector<std::string>& uris) {
  for (const std::string& uri : uris) diagnostics_.Republish(context_, uri);
}

void LanguageServer::LookAtGameLog() {
  // This is called by the owner and not through rpc_, so an exception is caught here and logged
  // rather than left to reach the caller.
  try {
    Republish(game_log_.Look(context_));
  } catch (const std::exception& error) {
    log_(std::string("the game's log: ") + error.what());
  }
}

Json LanguageServer::ExecuteCommandHere(const Json& params) {
  const Json command = params.value("command", Json());
  // Answered before ExecuteCommand is reached, so the adapter does not get this command.
  if (command == GameLog::kClearCommand) {
    Republish(game_log_.ForgetAll());
    return nullptr;
  }
  // Runs before the game's errors are forgotten: if it throws, they stay.
  Json result = ExecuteCommand(context_, params);
  const Json arguments = params.value("arguments", Json::array());
  const std::string first =
      arguments.is_array() && !arguments.empty() && arguments[0].is_string() ? arguments[0].get<std::string>() : "";
  if (command == "varnel.compile") Republish(game_log_.ForgetPair(context_, first));
  // Without a folder argument the errors forgotten are those below the root that Initialize chose.
  if (command == "varnel.compileAll") Republish(game_log_.ForgetBelow(first.empty() ? client_.RootUri : first));
  return result;
}

void LanguageServer::LogCut() {
  if (store_.Cut()) log_("workspace: the walk stopped past " + std::to_string(kMostFiles) + " files");
}

Json LanguageServer::Initialize(const Json& params) {
  const Json capabilities = params.value("capabilities", Json::object());
  if (capabilities.is_object() && capabilities.contains("general")) {
    const Json& general = capabilities["general"];
    if (general.is_object() && general.contains("positionEncodings") && general["positionEncodings"].is_array()) {
      for (const Json& offered : general["positionEncodings"]) {
        // The place in the client's list does not matter: ["utf-16", "utf-8"] gives UTF-8. Without
        // "utf-8" the encoding stays at its default.
        if (offered == "utf-8") client_.Encoding = PositionEncoding::Utf8;
      }
    }
  }
  Configure(params.value("initializationOptions", Json::object()));
  // The folder the commands work in when they are given none.
  if (const Json folders = params.value("workspaceFolders", Json());
      folders.is_array() && !folders.empty() && folders[0].is_object() && folders[0].value("uri", Json()).is_string()) {
    // The first workspace folder wins; rootUri is looked at only when that list is missing, empty
    // or starts with something unusable.
    client_.RootUri = folders[0]["uri"].get<std::string>();
  } else if (const Json root = params.value("rootUri", Json()); root.is_string()) {
    client_.RootUri = root.get<std::string>();
  }
  store_.SetFolders(InitialFolders(params, store_.System().Style()));
  // Comes after both Configure and SetFolders, so the game's log is set up with the client's
  // options and folders already in place.
  game_log_.Configure(context_);
  // Only noted here; the "initialized" handler acts on it.
  client_.WatchOnRequest = WatchesFilesOnRequest(params);
  // Quick fixes speak the client's language: Russian unless it asks for another.
  if (const Json locale = params.value("locale", Json()); locale.is_string()) {
    // A prefix test, so "ru" and "ru-RU" both count as Russian and "en" does not.
    client_.RussianTitles = locale.get<std::string>().starts_with("ru");
  }
  LogCut();
  // Opens the gate to the other methods. If a step above throws, the flag stays false and the
  // client may send initialize again.
  initialized_ = true;
  Json commands = CommandNames();
  // ExecuteCommandHere handles this one itself, so it is added to the adapter's list for the
  // client to know of it.
  commands.push_back(GameLog::kClearCommand);
  // These answers bind the handlers: change 2 means didChange brings edits by range, and
  // positionEncoding is the unit in which DidChange has the store count columns.
  return {
      {"capabilities",
       {
           {"positionEncoding", client_.Encoding == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
           {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
           {"completionProvider", {{"triggerCharacters", {"$", "@", "("}}}},
           {"hoverProvider", true},
           {"definitionProvider", true},
           {"referencesProvider", true},
           {"documentSymbolProvider", true},
           {"workspaceSymbolProvider", true},
           {"inlayHintProvider", true},
           {"renameProvider", true},
           {"codeActionProvider", {{"codeActionKinds", {"quickfix", "refactor.rewrite"}}}},
           {"executeCommandProvider", {{"commands", commands}}},
       }},
      {"serverInfo", {{"name", "Varnel_LS"}, {"version", VARNEL_VERSION}}},
  };
}

void LanguageServer::DidOpen(Json& params, std::vector<Cp1251Text>& texts) {
  Json& document = params.at("textDocument");
  const std::string uri = document.at("uri").get<std::string>();
  // The text is moved from the lifted list into the store, and a missing version counts as 0.
  store_.Open(uri, TakeText(texts, document.at("text")), document.value("version", std::int64_t{0}));
  diagnostics_.Recheck(context_, uri);
  diagnostics_.RecheckOthers(context_, uri);
}

// All changes are parsed before the store is touched, so a malformed one throws and leaves the
// document as it was.
void LanguageServer::DidChange(Json& params, std::vector<Cp1251Text>& texts) {
  const Json& document = params.at("textDocument");
  const std::string uri = document.at("uri").get<std::string>();
  std::vector<TextChange> changes;
  for (Json& change : params.at("contentChanges")) {
    // Where stays nullopt when the change has no range: its text then stands for the whole
    // document.
    TextChange parsed{std::nullopt, TakeText(texts, change.at("text"))};
    if (change.contains("range")) {
      const Json& range = change.at("range");
      parsed.Where = Range{PositionFrom(range.at("start")), PositionFrom(range.at("end"))};
    }
    // The order must be kept: each range counts in the text the changes before it have made. After
    // one character is put in at column 0, a name that began at column 5 is replaced from column
    // 6.
    changes.push_back(std::move(parsed));
  }
  // The encoding decides what a column is: a Cyrillic letter is one unit in UTF-16 and two in
  // UTF-8. When the store reports no change, nothing is rechecked.
  if (store_.Change(uri, std::move(changes), document.value("version", std::int64_t{0}), client_.Encoding)) {
    diagnostics_.Recheck(context_, uri);
    diagnostics_.RecheckOthers(context_, uri);
  }
}

void LanguageServer::DidClose(const Json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  // Closed first, so that the questions below are answered without the editor's copy.
  store_.Close(uri);
  const std::optional<PairUris> uris = PairUrisOf(uri, store_.System().Style());
  if (!uris) return;
  // A pair of the workspace goes on from its files on disk.
  if (store_.Document(uris->Declarations) || store_.Document(uris->Script) || store_.InWorkspace(uri)) {
    // Also taken when the pair's other file is still open: closing quest.txt outside the workspace
    // keeps the checks on an open quest.erm.
    diagnostics_.Recheck(context_, uri);
  } else {
    diagnostics_.Withdraw(context_, uri);
  }
  diagnostics_.RecheckOthers(context_, uri);
  // Comes last, once the closed text has been let go and the checks are over.
  GiveBackFreeMemory();
}

void LanguageServer::DidSave(const Json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  // A burst of saves is one compile, once the client pauses.
  const StoredPair* pair = client_.CompileOnSave ? store_.PairOf(uri) : nullptr;
  // Null both when compiling on save is off and when the file belongs to no pair.
  if (pair == nullptr) return;
  // The script's URI stands for the pair, so saves of quest.erm and quest.txt, however many, leave
  // one entry.
  const std::string& script = pair->Uris.Script;
  if (std::find(compiles_on_save_.begin(), compiles_on_save_.end(), script) == compiles_on_save_.end()) {
    compiles_on_save_.push_back(script);
  }
}

void LanguageServer::WatchedFilesChanged(const Json& params) {
  const Json changes = params.value("changes", Json::array());
  // Gathers the whole batch, so a hundred new files cost one walk and not a hundred.
  bool walk = false;
  for (const Json& change : changes.is_array() ? changes : Json::array()) {
    if (!change.is_object() || !change.value("uri", Json()).is_string()) continue;
    // A file made or deleted may make or end a pair.
    if (change.value("type", 2) != 2) walk = true;
    // Type 2 is a change of content, also assumed when the type is missing; 1 (created) and 3
    // (deleted) set walk. A URI that gives no path is not passed to the store.
    const std::optional<std::string> path = PathOfFileUri(change["uri"].get<std::string>(), store_.System().Style());
    if (path) store_.Touched(*path);
  }
  // Setting the same folders again makes the store look for its pairs anew.
  if (walk) store_.SetFolders(store_.Folders());
  store_.CheckDisk();
  // The held pairs' other files are read again from disk.
  diagnostics_.RecheckAll(context_);
}

void LanguageServer::Idle() {
  std::vector<std::string> compiles;
  // The list is emptied before any compile runs, so a failed one is not tried again until the next
  // save.
  compiles.swap(compiles_on_save_);
  for (const std::string& uri : compiles) {
    // The pair may have gone meanwhile.
    if (store_.PairOf(uri) == nullptr) continue;
    // The try is inside the loop: one pair's failure is logged and the next pair still gets its
    // compile.
    try {
      CompilePair(context_, uri);
      // Reached only if CompilePair did not throw, so after an exception the pair keeps its errors
      // from the game.
      Republish(game_log_.ForgetPair(context_, uri));
    } catch (const std::exception& error) {
      log_(std::string("compile on save: ") + error.what());
    }
  }
}

void LanguageServer::HandleOversized(const OversizedMessage& message) {
  // The fields come as raw JSON text, such as 5 or "textDocument/hover" with its quotes. Empty or
  // malformed text becomes null, which counts below as absent.
  const auto parsed = [](const std::string& json) -> Json {
    if (json.empty()) return Json();
    try {
      return ParseClientJson(json);
    } catch (const Json::exception&) {
      return Json();
    }
  };
  const Json id = parsed(message.Id);
  const Json method = parsed(message.Method);
  const Json uri = parsed(message.Uri);
  // Bytes to MiB: 67108864 >> 20 is 64.
  const std::string limit = std::to_string(kMaxMessageBody >> 20);
  // A string or an integer marks a request, which must have an answer. An id of another kind, such
  // as [1], fails both this test and the is_null test below, so the message is dropped.
  if (id.is_string() || id.is_number_integer()) {
    send_(SerializeJson(ErrorResponse(
        id, rpc_error::kRequestFailed,
        "Message of " + std::to_string(message.Length) + " bytes is over the limit of " + limit + " MiB; not read")));
  }
  if (id.is_null() && uri.is_string() && method.is_string() &&
      (method == "textDocument/didOpen" || method == "textDocument/didChange")) {
    const std::string& document = uri.get_ref<const std::string&>();
    // Whatever the server held of it is out of date now.
    if (store_.Document(document) != nullptr) {
      // The edit that was not read leaves the held text behind the editor's, and later ranges
      // would land in the wrong places.
      store_.Close(document);
      diagnostics_.Recheck(context_, document);
    }
    // Tested after the close above, so each oversized message drops the held copy, but the user is
    // told once per document.
    if (std::find(told_too_large_.begin(), told_too_large_.end(), document) != told_too_large_.end()) return;
    told_too_large_.push_back(document);
    // A URI that gives no path is shown as it is.
    const std::optional<std::string> path = PathOfFileUri(document, store_.System().Style());
    // The fixed parts are in Windows-1251 and converted one by one; the path is UTF-8 already and
    // must stay out of the conversion.
    static constexpr Cp1251Literal kHead = u8"Документ ";
    static constexpr Cp1251Literal kMiddle = u8" слишком велик для сервера: сообщение с его текстом больше ";
    static constexpr Cp1251Literal kTail = u8" МиБ. Проверки и подсказки для него недоступны.";
    context_.ShowMessage(
        1, Cp1251ToUtf8(kHead) + path.value_or(document) + Cp1251ToUtf8(kMiddle) + limit + Cp1251ToUtf8(kTail));
  }
}

}  // namespace varnel
