#include "server/language_server.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "compiler/decl/typed_value.h"
#include "compiler/run/paths.h"
#include "compiler/run/run.h"
#include "compiler/stage/compile_error.h"
#include "mod/name_register.h"
#include "server/compile_all_command.h"
#include "server/compile_command.h"
#include "server/document_texts.h"
#include "server/free_memory.h"
#include "server/json_text.h"
#include "server/ledger_diagnostics.h"
#include "server/message_framing.h"
#include "server/undeclared_fixes.h"
#include "server/where_command.h"
#include "server/workspace_folders.h"
#include "text/cp1251.h"
#include "text/line_ends.h"
#include "text/terminal_text.h"
#include "text/utf8.h"

#ifndef VARNEL_VERSION
#define VARNEL_VERSION "0"
#endif

namespace varnel {

namespace {

// The analysis's texts for the editor: UTF-8 with LF line ends.
std::string ShownText(std::string_view cp1251) { return WithLfLineEnds(Cp1251ToUtf8(cp1251)); }

Json ToJson(Position position) { return {{"line", position.Line}, {"character", position.Character}}; }

Position PositionFrom(const Json& json) {
  return {json.at("line").get<std::int32_t>(), json.at("character").get<std::int32_t>()};
}

std::size_t Index(PairFile file) { return file == PairFile::Declarations ? 0 : 1; }

int SymbolKind(NameKind kind) { return kind == NameKind::Constant ? 14 : 13; }     // Constant, Variable
int CompletionKind(NameKind kind) { return kind == NameKind::Constant ? 21 : 6; }  // Constant, Variable

// The character of the editor that the code page lacks, for a message.
std::string ForeignMessage(char32_t code) {
  static constexpr Cp1251Literal kHead = u8"Символа «";
  static constexpr Cp1251Literal kTail = u8") нет в кодировке Windows-1251: игра не сможет его показать";
  std::string shown;
  AppendUtf8(shown, code);
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
  return ShownText(kHead) + shown + ShownText("\xBB (") + number + ShownText(kTail);
}

// Cut in Windows-1251, a byte a character, so no letter is cut in two.
std::string Shortened(std::string_view cp1251, std::size_t limit) {
  if (cp1251.size() <= limit) return ShownText(cp1251);
  return ShownText(cp1251.substr(0, limit)) + "...";
}

}  // namespace

struct LanguageServer::PairState {
  PairUris Uris;
  std::array<std::shared_ptr<const Cp1251Text>, 2> Texts;
  std::array<std::unique_ptr<LineMap>, 2> Lines;
  std::optional<PairAnalysis> Analysis;    // made when a request needs it
  std::array<std::string, 2> LedgerShown;  // the ledger's warnings last published, as JSON

  const PairAnalysis& Analysed() {
    if (!Analysis) Analysis = PairAnalysis::Analyse(Texts[0]->Bytes, Texts[1]->Bytes);
    return *Analysis;
  }
  const LineMap& Map(PairFile file, PositionEncoding encoding) {
    std::unique_ptr<LineMap>& map = Lines[Index(file)];
    if (!map) map = std::make_unique<LineMap>(*Texts[Index(file)], encoding);
    return *map;
  }
  const std::string& Uri(PairFile file) const {
    return file == PairFile::Declarations ? Uris.Declarations : Uris.Script;
  }
  std::string_view Bytes(PairFile file, ByteSpan span) const {
    const std::string& bytes = Texts[Index(file)]->Bytes;
    const auto begin =
        static_cast<std::size_t>(std::clamp<std::int32_t>(span.Begin, 0, static_cast<std::int32_t>(bytes.size())));
    const auto end =
        static_cast<std::size_t>(std::clamp<std::int32_t>(span.End, 0, static_cast<std::int32_t>(bytes.size())));
    return std::string_view(bytes).substr(begin, end > begin ? end - begin : 0);
  }
};

LanguageServer::LanguageServer(Platform& platform, Sink send, Log log)
    : platform_(platform), send_(std::move(send)), log_(std::move(log)), workspace_(platform) {
  rpc_.SetLog(log_);
  Register();
}

LanguageServer::~LanguageServer() = default;

void LanguageServer::Handle(std::string body) {
  std::optional<LiftedBody> lifted = lifter_.Finish(body);
  std::string().swap(body);
  if (!lifted) {
    log_("parse error: a document's text is not a valid JSON string");
    send_(SerializeJson(ErrorResponse(nullptr, rpc_error::kParseError, "Parse error")));
    return;
  }
  lifted_ = std::move(lifted->Texts);
  std::optional<std::string> response = rpc_.Handle(std::move(lifted->Rest));
  lifted_.clear();
  if (response) send_(*response);
}

Cp1251Text LanguageServer::TakeText(const Json& value) {
  // Every string at a text's place was lifted; Rest holds its index.
  const std::string& index = value.get_ref<const std::string&>();
  std::size_t at = 0;
  for (const char digit : index) {
    if (digit < '0' || digit > '9' || at > lifted_.size()) throw RpcError(rpc_error::kInvalidParams, "no text");
    at = at * 10 + static_cast<std::size_t>(digit - '0');
  }
  if (index.empty() || at >= lifted_.size()) throw RpcError(rpc_error::kInvalidParams, "no text");
  return std::move(lifted_[at]);
}

void LanguageServer::Register() {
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
    PublishClosed();
    // Files changed outside the editor are told of; without this the
    // partner's time on disk is looked at on each change.
    if (watch_on_request_ && !workspace_.Folders().empty()) Send(WatchedFilesRegistration());
  });
  rpc_.OnRequest("shutdown", [this](const Json&) {
    shut_down_ = true;
    return Json(nullptr);
  });
  rpc_.OnNotification("exit", [this](const Json&) { exit_code_ = shut_down_ ? 0 : 1; });

  rpc_.OnNotification("textDocument/didOpen", [this](Json& params) {
    Json& document = params.at("textDocument");
    const std::string uri = document.at("uri").get<std::string>();
    documents_.Open(uri, TakeText(document.at("text")), document.value("version", std::int64_t{0}));
    workspace_.CheckDisk();
    ShareText(uri);
    Recheck(uri);
    RecheckOthers(uri);
  });
  rpc_.OnNotification("textDocument/didChange", [this](Json& params) {
    const Json& document = params.at("textDocument");
    const std::string uri = document.at("uri").get<std::string>();
    std::vector<TextChange> changes;
    for (Json& change : params.at("contentChanges")) {
      TextChange parsed{std::nullopt, TakeText(change.at("text"))};
      if (change.contains("range")) {
        const Json& range = change.at("range");
        parsed.Where = Range{PositionFrom(range.at("start")), PositionFrom(range.at("end"))};
      }
      changes.push_back(std::move(parsed));
    }
    if (documents_.Change(uri, std::move(changes), document.value("version", std::int64_t{0}), encoding_)) {
      workspace_.CheckDisk();
      ShareText(uri);
      Recheck(uri);
      RecheckOthers(uri);
    }
  });
  rpc_.OnNotification("textDocument/didClose", [this](const Json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    documents_.Close(uri);
    workspace_.CheckDisk();
    ShareText(uri);
    const std::optional<PairUris> uris = PairUrisOf(uri, platform_.Style());
    if (!uris) return;
    if (documents_.Find(uris->Declarations) || documents_.Find(uris->Script)) {
      Recheck(uri);
      RecheckOthers(uri);
      return;
    }
    // Neither file is open any more: what was said about them is withdrawn.
    const auto told = std::find(unreadable_.begin(), unreadable_.end(), uris->Script);
    const bool was_told = told != unreadable_.end();
    if (was_told) unreadable_.erase(told);
    if (pairs_.erase(uris->Script) != 0 || was_told) {
      Publish(uris->Declarations, Json::array());
      Publish(uris->Script, Json::array());
    }
    RecheckOthers(uri);
    GiveBackFreeMemory();
  });
  rpc_.OnNotification("textDocument/didSave", [this](const Json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    // A burst of saves is one compile, once the client pauses.
    if (!compile_on_save_ || PairOf(uri) == nullptr) return;
    const std::string script = PairOf(uri)->Uris.Script;
    if (std::find(compiles_on_save_.begin(), compiles_on_save_.end(), script) == compiles_on_save_.end()) {
      compiles_on_save_.push_back(script);
    }
  });
  rpc_.OnNotification("workspace/didChangeWorkspaceFolders", [this](const Json& params) {
    workspace_.SetFolders(ChangedFolders(workspace_.Folders(), params, platform_.Style()));
    if (workspace_.Cut()) log_("workspace: the walk stopped past " + std::to_string(kMostFiles) + " files");
    RecheckOthers("");
  });
  rpc_.OnNotification("workspace/didChangeWatchedFiles", [this](const Json& params) {
    const Json changes = params.value("changes", Json::array());
    bool walk = false;
    for (const Json& change : changes.is_array() ? changes : Json::array()) {
      if (!change.is_object() || !change.value("uri", Json()).is_string()) continue;
      // A file made or deleted may make or end a pair.
      if (change.value("type", 2) != 2) walk = true;
      const std::optional<std::string> path = PathOfFileUri(change["uri"].get<std::string>(), platform_.Style());
      if (path) workspace_.Touched(*path);
    }
    if (walk) workspace_.SetFolders(workspace_.Folders());
    workspace_.CheckDisk();
    // The open pairs' other files are read again from disk.
    std::vector<std::string> open;
    for (const auto& [script, pair] : pairs_) open.push_back(script);
    for (const std::string& script : open) Recheck(script);
    PublishClosed();
  });
  rpc_.OnNotification("workspace/didChangeConfiguration", [this](const Json& params) {
    const Json settings = params.value("settings", Json::object());
    if (settings.is_object() && settings.contains("varnel") && settings["varnel"].is_object()) {
      const Json& varnel = settings["varnel"];
      if (varnel.contains("compileOnSave") && varnel["compileOnSave"].is_boolean()) {
        compile_on_save_ = varnel["compileOnSave"].get<bool>();
      }
      if (varnel.contains("inlayHints") && varnel["inlayHints"].is_boolean()) {
        inlay_hints_ = varnel["inlayHints"].get<bool>();
      }
    }
  });

  rpc_.OnRequest("textDocument/completion", [this](const Json& params) { return Completion(params); });
  rpc_.OnRequest("textDocument/hover", [this](const Json& params) { return Hover(params); });
  rpc_.OnRequest("textDocument/definition", [this](const Json& params) { return Definition(params); });
  rpc_.OnRequest("textDocument/references", [this](const Json& params) { return References(params); });
  rpc_.OnRequest("textDocument/documentSymbol", [this](const Json& params) { return DocumentSymbols(params); });
  rpc_.OnRequest("textDocument/inlayHint", [this](const Json& params) { return InlayHints(params); });
  rpc_.OnRequest("textDocument/rename", [this](const Json& params) { return Rename(params); });
  rpc_.OnRequest("textDocument/codeAction", [this](const Json& params) { return CodeActions(params); });
  rpc_.OnRequest("workspace/executeCommand", [this](const Json& params) { return ExecuteCommand(params); });
}

Json LanguageServer::Initialize(const Json& params) {
  const Json capabilities = params.value("capabilities", Json::object());
  if (capabilities.is_object() && capabilities.contains("general")) {
    const Json& general = capabilities["general"];
    if (general.is_object() && general.contains("positionEncodings") && general["positionEncodings"].is_array()) {
      for (const Json& offered : general["positionEncodings"]) {
        if (offered == "utf-8") encoding_ = PositionEncoding::Utf8;
      }
    }
  }
  const Json options = params.value("initializationOptions", Json::object());
  if (options.is_object() && options.contains("compileOnSave") && options["compileOnSave"].is_boolean()) {
    compile_on_save_ = options["compileOnSave"].get<bool>();
  }
  // The folder varnel.compileAll compiles when it is given none.
  if (const Json folders = params.value("workspaceFolders", Json());
      folders.is_array() && !folders.empty() && folders[0].is_object() && folders[0].value("uri", Json()).is_string()) {
    root_uri_ = folders[0]["uri"].get<std::string>();
  } else if (const Json root = params.value("rootUri", Json()); root.is_string()) {
    root_uri_ = root.get<std::string>();
  }
  if (options.is_object() && options.contains("inlayHints") && options["inlayHints"].is_boolean()) {
    inlay_hints_ = options["inlayHints"].get<bool>();
  }
  workspace_.SetFolders(InitialFolders(params, platform_.Style()));
  watch_on_request_ = WatchesFilesOnRequest(params);
  // Quick fixes speak the client's language: Russian unless it asks for another.
  if (const Json locale = params.value("locale", Json()); locale.is_string()) {
    russian_titles_ = locale.get<std::string>().starts_with("ru");
  }
  if (workspace_.Cut()) log_("workspace: the walk stopped past " + std::to_string(kMostFiles) + " files");
  initialized_ = true;
  return {
      {"capabilities",
       {
           {"positionEncoding", encoding_ == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
           {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
           {"completionProvider", {{"triggerCharacters", {"$", "@", "("}}}},
           {"hoverProvider", true},
           {"definitionProvider", true},
           {"referencesProvider", true},
           {"documentSymbolProvider", true},
           {"inlayHintProvider", true},
           {"renameProvider", true},
           {"codeActionProvider", {{"codeActionKinds", {"quickfix", "refactor.rewrite"}}}},
           {"executeCommandProvider", {{"commands", {"varnel.compile", "varnel.compileAll", "varnel.whereFromGame"}}}},
       }},
      {"serverInfo", {{"name", "Varnel_LS"}, {"version", VARNEL_VERSION}}},
  };
}

std::shared_ptr<const Cp1251Text> LanguageServer::LoadText(const std::string& uri, std::string* failure) {
  if (const OpenDocument* document = documents_.Find(uri)) return document->Text;
  const std::optional<std::string> path = PathOfFileUri(uri, platform_.Style());
  if (!path) return nullptr;
  const NativePath system_path = NativePath::FromUtf8(*path);
  if (!platform_.FileExists(system_path)) return nullptr;
  LoadedFile file;
  const LoadStatus status = platform_.LoadFile(system_path, file);
  switch (status) {
    case LoadStatus::Ok:
      return std::make_shared<Cp1251Text>(DiskText(std::string(file.Data.get(), static_cast<std::size_t>(file.Size))));
    case LoadStatus::Empty: return std::make_shared<Cp1251Text>();
    case LoadStatus::OpenFailed:
    case LoadStatus::ReadFailed: break;
  }
  // Named as the compiler started in the pair's folder names it.
  if (failure != nullptr) {
    *failure = ShownAsOnTerminal(
        MessageToUtf8(LoadFailureMessage(status, NativePath::FromUtf8(FileNamePart(*path, platform_.Style())))));
  }
  return nullptr;
}

void LanguageServer::ShowMessage(int type, const std::string& text) {
  // Paths from the disk may hold any byte: shown as the terminal shows them.
  Send({{"jsonrpc", "2.0"},
        {"method", "window/showMessage"},
        {"params", {{"type", type}, {"message", ShownAsOnTerminal(text)}}}});
}

void LanguageServer::Publish(const std::string& uri, Json diagnostics) {
  Json params = {{"uri", uri}, {"diagnostics", std::move(diagnostics)}};
  if (const OpenDocument* document = documents_.Find(uri)) params["version"] = document->Version;
  Send({{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", std::move(params)}});
}

void LanguageServer::Recheck(const std::string& uri) {
  const std::optional<PairUris> uris = PairUrisOf(uri, platform_.Style());
  if (!uris) return;
  std::string failure;
  std::shared_ptr<const Cp1251Text> declarations = LoadText(uris->Declarations, &failure);
  std::shared_ptr<const Cp1251Text> script = declarations ? LoadText(uris->Script, &failure) : nullptr;
  if (failure.empty() && (!declarations || !script)) {
    // A folder of the other file's name: the compiler takes it for a
    // missing file and says so. Nothing there at all is plain ERM.
    const std::string& other = declarations ? uris->Script : uris->Declarations;
    const std::optional<std::string> path = PathOfFileUri(other, platform_.Style());
    LoadedFile probe;
    if (path && !platform_.FileExists(NativePath::FromUtf8(*path)) &&
        platform_.LoadFile(NativePath::FromUtf8(*path), probe) == LoadStatus::ReadFailed) {
      failure = ShownAsOnTerminal(MessageToUtf8(
          MissingFileMessage(NativePath::FromUtf8(FileNamePart(*path, platform_.Style())), !declarations)));
    }
  }
  if (!failure.empty()) {
    // The other file is there but cannot be read: the compile would fail
    // with this, so the open file says it.
    pairs_.erase(uris->Script);
    if (std::find(unreadable_.begin(), unreadable_.end(), uris->Script) == unreadable_.end()) {
      unreadable_.push_back(uris->Script);
    }
    for (const std::string* file : {&uris->Declarations, &uris->Script}) {
      Json diagnostics = Json::array();
      if (documents_.Find(*file) != nullptr) {
        diagnostics.push_back(
            {{"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}},
             {"severity", 1},
             {"source", "Varnel"},
             {"message", failure}});
      }
      Publish(*file, std::move(diagnostics));
    }
    return;
  }
  if (!declarations || !script) {
    // Not a pair (any more): plain ERM or a plain text file gets nothing.
    const auto told = std::find(unreadable_.begin(), unreadable_.end(), uris->Script);
    const bool was_told = told != unreadable_.end();
    if (was_told) unreadable_.erase(told);
    if (pairs_.erase(uris->Script) != 0 || was_told) {
      Publish(uris->Declarations, Json::array());
      Publish(uris->Script, Json::array());
    }
    return;
  }
  if (const auto told = std::find(unreadable_.begin(), unreadable_.end(), uris->Script); told != unreadable_.end()) {
    unreadable_.erase(told);
  }
  std::unique_ptr<PairState>& state = pairs_[uris->Script];
  state = std::make_unique<PairState>();
  state->Uris = *uris;
  state->Texts = {std::move(declarations), std::move(script)};

  std::array<Json, 2> diagnostics = {Json::array(), Json::array()};
  const auto add = [&](PairFile file, ByteSpan span, std::string message) {
    const LineMap& map = state->Map(file, encoding_);
    diagnostics[Index(file)].push_back({
        {"range", {{"start", ToJson(map.PositionOf(span.Begin))}, {"end", ToJson(map.PositionOf(span.End))}}},
        {"severity", 1},
        {"source", "Varnel"},
        {"message", std::move(message)},
    });
  };
  // The game cannot show what Windows-1251 lacks; the compiler sees "?".
  for (const PairFile file : {PairFile::Declarations, PairFile::Script}) {
    for (const ForeignChar& foreign : state->Texts[Index(file)]->Foreign) {
      add(file, {foreign.Offset, foreign.Offset + 1}, ForeignMessage(foreign.Code));
    }
  }
  if (const std::optional<PairDiagnostic> error = PairAnalysis::Check(state->Texts[0]->Bytes, state->Texts[1]->Bytes)) {
    // The file is known here: the compiler's banner naming its kind goes.
    std::string_view text = error->Text;
    for (const std::string_view banner : {kTxtPrefix.view(), kErmPrefix.view()}) {
      if (text.starts_with(banner)) text.remove_prefix(banner.size());
    }
    add(error->File, error->Span, ShownText(text));
  }
  for (const PairFile file : {PairFile::Declarations, PairFile::Script}) {
    const std::optional<std::string> path = PathOfFileUri(state->Uri(file), platform_.Style());
    if (!path) continue;
    Json warnings = LedgerDiagnostics(workspace_.WarningsOn(*path), state->Map(file, encoding_));
    state->LedgerShown[Index(file)] = SerializeJson(warnings);
    for (Json& warning : warnings) diagnostics[Index(file)].push_back(std::move(warning));
  }
  Publish(uris->Declarations, std::move(diagnostics[0]));
  Publish(uris->Script, std::move(diagnostics[1]));
}

void LanguageServer::ShareText(const std::string& uri) {
  const std::optional<std::string> path = PathOfFileUri(uri, platform_.Style());
  if (!path) return;
  const OpenDocument* document = documents_.Find(uri);
  workspace_.SetOpenText(*path, document != nullptr ? document->Text : nullptr);
}

void LanguageServer::RecheckOthers(const std::string& uri) {
  const std::optional<PairUris> uris = PairUrisOf(uri, platform_.Style());
  std::vector<std::string> moved;
  for (const auto& [script, pair] : pairs_) {
    if (uris && script == uris->Script) continue;
    for (const PairFile file : {PairFile::Declarations, PairFile::Script}) {
      const std::optional<std::string> path = PathOfFileUri(pair->Uri(file), platform_.Style());
      if (!path) continue;
      const std::string shown =
          SerializeJson(LedgerDiagnostics(workspace_.WarningsOn(*path), pair->Map(file, encoding_)));
      if (shown != pair->LedgerShown[Index(file)]) {
        moved.push_back(script);
        break;
      }
    }
  }
  for (const std::string& script : moved) Recheck(script);
  PublishClosed();
}

void LanguageServer::PublishClosed() {
  std::map<std::string, std::string, std::less<>> shown;
  for (const std::string& path : workspace_.Files()) {
    const std::string uri = FileUriOf(path, platform_.Style());
    // An open pair says it with its own diagnostics.
    if (const std::optional<PairUris> uris = PairUrisOf(uri, platform_.Style());
        uris && pairs_.contains(uris->Script)) {
      continue;
    }
    const std::vector<const LedgerWarning*> warnings = workspace_.WarningsOn(path);
    if (warnings.empty()) continue;
    Cp1251Text text;
    text.Bytes = std::string(workspace_.TextOf(path));
    const LineMap map(text, encoding_);
    Json diagnostics = LedgerDiagnostics(warnings, map);
    std::string serialized = SerializeJson(diagnostics);
    const auto before = closed_shown_.find(uri);
    if (before == closed_shown_.end() || before->second != serialized) Publish(uri, std::move(diagnostics));
    shown.emplace(uri, std::move(serialized));
  }
  for (const auto& [uri, diagnostics] : closed_shown_) {
    if (!shown.contains(uri) && !pairs_.contains(PairUrisOf(uri, platform_.Style()).value_or(PairUris{}).Script)) {
      Publish(uri, Json::array());
    }
  }
  closed_shown_ = std::move(shown);
}

LanguageServer::PairState* LanguageServer::PairOf(const std::string& uri) {
  const std::optional<PairUris> uris = PairUrisOf(uri, platform_.Style());
  if (!uris) return nullptr;
  const auto found = pairs_.find(uris->Script);
  return found == pairs_.end() ? nullptr : found->second.get();
}

namespace {

Json RangeJson(const LineMap& map, ByteSpan span) {
  return {{"start", ToJson(map.PositionOf(span.Begin))}, {"end", ToJson(map.PositionOf(span.End))}};
}

// Room for an answer of count locations, each with text of about its_text
// bytes, and the envelope around it: a long answer then grows and is wrapped
// without being copied (the pages not written cost no memory).
std::size_t AnswerCapacity(std::size_t count, std::size_t its_text) { return count * (its_text + 120) + 256; }

// The same range written as JSON text, for answers too large to build as a
// tree: a tree takes tens of times the text's memory.
void AppendRange(std::string& out, const LineMap& map, ByteSpan span) {
  const auto position = [&](std::int32_t offset) {
    const Position at = map.PositionOf(offset);
    out += R"({"character":)";
    out += std::to_string(at.Character);
    out += R"(,"line":)";
    out += std::to_string(at.Line);
    out += '}';
  };
  out += R"({"end":)";
  position(span.End);
  out += R"(,"start":)";
  position(span.Begin);
  out += '}';
}

}  // namespace

LanguageServer::PairState* LanguageServer::Locate(const Json& params, PairFile& file, std::int32_t* offset) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  PairState* pair = PairOf(uri);
  if (pair == nullptr) return nullptr;
  file = uri == pair->Uris.Script ? PairFile::Script : PairFile::Declarations;
  if (offset != nullptr) *offset = pair->Map(file, encoding_).OffsetOf(PositionFrom(params.at("position")));
  return pair;
}

std::string LanguageServer::FileName(const std::string& uri) const {
  const std::optional<std::string> path = PathOfFileUri(uri, platform_.Style());
  return path ? std::string(FileNamePart(*path, platform_.Style())) : uri;
}

RpcResult LanguageServer::Completion(const Json& params) {
  PairFile file{};
  std::int32_t offset = 0;
  PairState* pair = Locate(params, file, &offset);
  if (pair == nullptr) return Json::array();
  const LineMap& map = pair->Map(file, encoding_);
  // Right after "$" the list holds every variable of the pair: it is written
  // as text, not built as a tree first.
  std::string out = "[";
  ByteSpan replaced{-1, -1};
  std::string range;
  for (const CompletionItem& item : pair->Analysed().Complete(file, offset)) {
    if (!(item.Replace == replaced)) {
      replaced = item.Replace;
      range = SerializeJson(RangeJson(map, item.Replace));
    }
    if (out.size() > 1) out += ',';
    out += R"({"label":)";
    AppendJsonString(out, ShownText(item.Label));
    out += R"(,"kind":)";
    out += std::to_string(CompletionKind(item.Kind));
    out += R"(,"detail":)";
    AppendJsonString(out, ShownText(item.Detail));
    out += R"(,"textEdit":{"range":)";
    out += range;
    out += R"(,"newText":)";
    AppendJsonString(out, ShownText(item.Insert));
    out += "}}";
  }
  out += ']';
  return JsonText{std::move(out)};
}

std::string LanguageServer::DeclaredAt(PairState& pair, const Declaration& declaration) {
  const Position where = pair.Map(declaration.File, encoding_).PositionOf(declaration.NameSpan.Begin);
  static constexpr Cp1251Literal kWhere = u8"Объявлено: ";
  static constexpr Cp1251Literal kLine = u8", строка ";
  return ShownText(kWhere) + FileName(pair.Uri(declaration.File)) + ShownText(kLine) + std::to_string(where.Line + 1);
}

// A paragraph for each other script of the workspace that claims the shared
// register a variable reference stands for: "Также занят: HP в hero.txt,
// строка 3", from the register ledger.
std::string LanguageServer::OthersOnRegister(PairState& pair, const Declaration& declaration, std::int32_t index) {
  if (declaration.Kind == NameKind::Constant) return {};
  const TVar value = ParseTypedValue(declaration.Value);
  if (value.Kind == 0) return {};
  const std::int64_t number = static_cast<std::int64_t>(value.Number) + index;
  if (!SharedRegister(value.Kind, number)) return {};
  const std::optional<std::string> own = PathOfFileUri(pair.Uris.Script, platform_.Style());
  const RegisterLedger& ledger = workspace_.Ledger();
  static constexpr Cp1251Literal kAlso = u8"Также занят: ";
  static constexpr Cp1251Literal kMore = u8"И ещё: ";
  constexpr int kMostShown = 5;
  std::string text;
  int shown = 0;
  int more = 0;
  for (std::size_t i = 0; i < ledger.Claims.size(); ++i) {
    const Claim& claim = ledger.At(static_cast<int>(i));
    if (claim.Kind != value.Kind || number < claim.First || number >= claim.First + claim.Count) continue;
    if (own && ledger.Scripts[static_cast<std::size_t>(ledger.Claims[i].Script)].ScriptLabel == *own) continue;
    if (shown == kMostShown) {
      ++more;
      continue;
    }
    ++shown;
    std::string described = MessageForTerminal(ledger.Describe(static_cast<int>(i)));
    if (!described.empty() && described.back() == '\n') described.pop_back();
    text += "\n\n" + ShownText(kAlso) + described;
  }
  if (more > 0) text += "\n\n" + ShownText(kMore) + std::to_string(more);
  return text;
}

Json LanguageServer::Hover(const Json& params) {
  PairFile file{};
  std::int32_t offset = 0;
  PairState* pair = Locate(params, file, &offset);
  if (pair == nullptr) return nullptr;
  const PairAnalysis& analysis = pair->Analysed();
  const LineMap& map = pair->Map(file, encoding_);
  std::string text;
  ByteSpan span;
  if (const Reference* reference = analysis.ReferenceAt(file, offset)) {
    if (reference->Target < 0) return nullptr;
    span = reference->Whole;
    text = "```\n" + ShownText(pair->Bytes(file, reference->Whole)) + " \u2192 " + ShownText(reference->StandsFor) +
           "\n```\n";
    const Declaration& declared = analysis.Declarations[static_cast<std::size_t>(reference->Target)];
    text += DeclaredAt(*pair, declared) + OthersOnRegister(*pair, declared, reference->Index);
  } else {
    const int index = analysis.DeclarationAt(file, offset);
    if (index < 0) return nullptr;
    const Declaration& declaration = analysis.Declarations[static_cast<std::size_t>(index)];
    if (declaration.File != file || !declaration.NameSpan.Contains(offset)) return nullptr;
    span = declaration.NameSpan;
    text = "```\n" + ShownText(declaration.Name) + " = " + ShownText(declaration.Value) + "\n```\n" +
           DeclaredAt(*pair, declaration) + OthersOnRegister(*pair, declaration, 0);
  }
  return {{"contents", {{"kind", "markdown"}, {"value", text}}}, {"range", RangeJson(map, span)}};
}

LanguageServer::UnderCursor LanguageServer::DeclarationUnderCursor(const Json& params) {
  UnderCursor at;
  PairFile file{};
  std::int32_t offset = 0;
  at.Pair = Locate(params, file, &offset);
  if (at.Pair == nullptr) return at;
  at.Analysis = &at.Pair->Analysed();
  at.Index = at.Analysis->DeclarationAt(file, offset);
  return at;
}

Json LanguageServer::Definition(const Json& params) {
  const UnderCursor at = DeclarationUnderCursor(params);
  if (at.Index < 0) return nullptr;
  const Declaration& declaration = at.Declared();
  return {{"uri", at.Pair->Uri(declaration.File)},
          {"range", RangeJson(at.Pair->Map(declaration.File, encoding_), declaration.NameSpan)}};
}

RpcResult LanguageServer::References(const Json& params) {
  const UnderCursor at = DeclarationUnderCursor(params);
  if (at.Index < 0) return Json::array();
  const Declaration& declaration = at.Declared();
  bool with_declaration = true;
  if (const auto context = params.find("context"); context != params.end() && context->is_object()) {
    with_declaration = context->value("includeDeclaration", true);
  }
  // Every use of a name used on every line: written as text.
  std::array<std::string, 2> uris;
  for (const PairFile file : {PairFile::Declarations, PairFile::Script})
    AppendJsonString(uris[Index(file)], at.Pair->Uri(file));
  const std::vector<std::pair<PairFile, ByteSpan>> uses = at.Analysis->Uses(at.Index);
  std::string out;
  out.reserve(AnswerCapacity(uses.size(), std::max(uris[0].size(), uris[1].size())));
  out += '[';
  for (const auto& [use_file, span] : uses) {
    if (!with_declaration && use_file == declaration.File && span == declaration.NameSpan) continue;
    if (out.size() > 1) out += ',';
    out += R"({"range":)";
    AppendRange(out, at.Pair->Map(use_file, encoding_), span);
    out += R"(,"uri":)";
    out += uris[Index(use_file)];
    out += '}';
  }
  out += ']';
  return JsonText{std::move(out)};
}

Json LanguageServer::DocumentSymbols(const Json& params) {
  PairFile file{};
  PairState* pair = Locate(params, file, nullptr);
  Json symbols = Json::array();
  if (pair == nullptr) return symbols;
  const PairAnalysis& analysis = pair->Analysed();
  const LineMap& map = pair->Map(file, encoding_);
  for (const int index : analysis.Symbols(file)) {
    const Declaration& declaration = analysis.Declarations[static_cast<std::size_t>(index)];
    symbols.push_back({
        {"name", ShownText(declaration.Name)},
        {"detail", Shortened(declaration.Value, 60)},
        {"kind", SymbolKind(declaration.Kind)},
        {"range", RangeJson(map, declaration.Whole)},
        {"selectionRange", RangeJson(map, declaration.NameSpan)},
    });
  }
  return symbols;
}

// After each reference of the script in the range, what it becomes: "v100",
// "103", a constant's first line, shortened.
Json LanguageServer::InlayHints(const Json& params) {
  Json hints = Json::array();
  PairFile file{};
  PairState* pair = inlay_hints_ ? Locate(params, file, nullptr) : nullptr;
  if (pair == nullptr || file != PairFile::Script) return hints;
  const PairAnalysis& analysis = pair->Analysed();
  const LineMap& map = pair->Map(file, encoding_);
  ByteSpan range{0, INT32_MAX};
  if (const auto within = params.find("range"); within != params.end() && within->is_object()) {
    range = {map.OffsetOf(PositionFrom(within->at("start"))), map.OffsetOf(PositionFrom(within->at("end")))};
  }
  constexpr std::size_t kLongestHint = 30;
  for (const Reference& reference : analysis.References) {
    if (reference.Target < 0 || reference.Whole.End < range.Begin || reference.Whole.Begin > range.End) continue;
    // Shortened in Windows-1251, a byte a character.
    std::string_view text = reference.StandsFor;
    text = text.substr(0, text.find_first_of("\r\n"));
    std::string label = ShownText(text.substr(0, kLongestHint));
    if (text.size() > kLongestHint || text.size() < reference.StandsFor.size()) label += "...";
    if (reference.StandsFor.empty()) label = "\"\"";
    hints.push_back({{"position", ToJson(map.PositionOf(reference.Whole.End))},
                     {"label", std::move(label)},
                     {"paddingLeft", true}});
  }
  return hints;
}

JsonText LanguageServer::WorkspaceEdit(PairState& pair, const std::vector<TextEdit>& edits) {
  // A rename of a name used on every line: written as text, file by file.
  std::string out;
  if (!edits.empty()) out.reserve(AnswerCapacity(edits.size(), 3 * edits.front().NewText.size()));
  out += R"({"changes":{)";
  bool first_file = true;
  for (const PairFile file : {PairFile::Declarations, PairFile::Script}) {
    bool first = true;
    for (const TextEdit& edit : edits) {
      if (edit.File != file) continue;
      if (first) {
        if (!first_file) out += ',';
        AppendJsonString(out, pair.Uri(file));
        out += ":[";
        first = first_file = false;
      } else {
        out += ',';
      }
      out += R"({"newText":)";
      AppendJsonString(out, Cp1251ToUtf8(edit.NewText));
      out += R"(,"range":)";
      AppendRange(out, pair.Map(file, encoding_), edit.Span);
      out += '}';
    }
    if (!first) out += ']';
  }
  out += "}}";
  return JsonText{std::move(out)};
}

RpcResult LanguageServer::Rename(const Json& params) {
  PairFile file{};
  std::int32_t offset = 0;
  PairState* pair = Locate(params, file, &offset);
  if (pair == nullptr) return nullptr;
  const Cp1251Text name = Utf8ToCp1251Text(params.at("newName").get<std::string>());
  if (!name.Foreign.empty()) throw RpcError(rpc_error::kRequestFailed, ForeignMessage(name.Foreign.front().Code));
  // A register written raw in the script gets the name.
  if (file == PairFile::Script) {
    if (const auto raw = RawRegisterAt(pair->Analysed(), pair->Texts[1]->Bytes, offset)) {
      auto named = NameRawRegister(pair->Texts[0]->Bytes, pair->Texts[1]->Bytes, pair->Analysed(), *raw, name.Bytes);
      if (const std::string* refusal = std::get_if<std::string>(&named)) {
        throw RpcError(rpc_error::kRequestFailed, ShownText(*refusal));
      }
      return WorkspaceEdit(*pair, std::get<std::vector<TextEdit>>(named));
    }
  }
  auto result = pair->Analysed().Rename(file, offset, name.Bytes);
  if (const std::string* refusal = std::get_if<std::string>(&result)) {
    throw RpcError(rpc_error::kRequestFailed, ShownText(*refusal));
  }
  return WorkspaceEdit(*pair, std::get<std::vector<TextEdit>>(result));
}

Json LanguageServer::CodeActions(const Json& params) {
  PairFile file{};
  PairState* pair = Locate(params, file, nullptr);
  Json actions = Json::array();
  if (pair == nullptr || file != PairFile::Script) return actions;
  const PairAnalysis& analysis = pair->Analysed();
  const LineMap& map = pair->Map(file, encoding_);
  const Json& range = params.at("range");
  const ByteSpan asked{map.OffsetOf(PositionFrom(range.at("start"))), map.OffsetOf(PositionFrom(range.at("end")))};
  Json diagnostics = Json::array();
  if (const auto context = params.find("context"); context != params.end() && context->contains("diagnostics")) {
    diagnostics = context->at("diagnostics");
  }
  const std::optional<std::string> script_path = PathOfFileUri(pair->Uris.Script, platform_.Style());
  const int script = script_path ? workspace_.ScriptOf(*script_path) : -1;
  const RegisterLedger* ledger = script >= 0 ? &workspace_.Ledger() : nullptr;
  // A register written raw: named through the editor's rename prompt.
  if (const auto raw = RawRegisterAt(analysis, pair->Texts[1]->Bytes, asked.Begin)) {
    static constexpr Cp1251Literal kName = u8"Назвать регистр ";
    static constexpr Cp1251Literal kEllipsis = u8"…";
    const std::string title = ShownText(kName) + RegisterText(raw->Kind, raw->Number) + ShownText(kEllipsis);
    actions.push_back({{"title", title},
                       {"kind", "refactor.rewrite"},
                       {"command", {{"title", title}, {"command", "editor.action.rename"}}}});
  }
  std::vector<std::string> offered;
  for (const Reference& reference : analysis.References) {
    // An undeclared variable touched by the asked range.
    if (reference.Target >= 0 || reference.Kind != NameKind::Variable) continue;
    if (reference.Whole.End < asked.Begin || reference.Whole.Begin > asked.End) continue;
    const std::string name(pair->Bytes(file, reference.NameSpan));
    if (std::find(offered.begin(), offered.end(), name) != offered.end()) continue;
    offered.push_back(name);
    for (const UndeclaredFix& fix :
         UndeclaredFixes(analysis, {name, reference.NameSpan}, ledger, script, FileName(pair->Uris.Declarations),
                         platform_.Style(), russian_titles_)) {
      actions.push_back({
          {"title", ShownText(fix.Title) + fix.TitleFile},
          {"kind", "quickfix"},
          {"isPreferred", fix.Preferred},
          {"diagnostics", diagnostics},
          {"edit", Json::parse(WorkspaceEdit(*pair, {fix.Edit}).Text)},
      });
    }
  }
  return actions;
}

void LanguageServer::CompilePair(const std::string& uri) {
  const std::optional<PairUris> uris = PairUrisOf(uri, platform_.Style());
  const std::optional<std::string> path = uris ? PathOfFileUri(uris->Script, platform_.Style()) : std::nullopt;
  if (!path) throw RpcError(rpc_error::kInvalidParams, "Not a script pair: " + uri);
  // What the editor shows is compiled, saved or not.
  std::vector<EditorFile> open;
  for (const std::string& file : {uris->Declarations, uris->Script}) {
    const OpenDocument* document = documents_.Find(file);
    const std::optional<std::string> file_path = PathOfFileUri(file, platform_.Style());
    if (document != nullptr && file_path) open.push_back({*file_path, document->Text});
  }
  const CompileOutcome outcome = CompileInFolder(platform_, *path, open);
  ShowMessage(outcome.Succeeded ? 3 : 1, outcome.Text);
}

void LanguageServer::Idle() {
  std::vector<std::string> compiles;
  compiles.swap(compiles_on_save_);
  for (const std::string& uri : compiles) {
    // The pair may have gone meanwhile.
    if (PairOf(uri) == nullptr) continue;
    try {
      CompilePair(uri);
    } catch (const std::exception& error) {
      log_(std::string("compile on save: ") + error.what());
    }
  }
}

void LanguageServer::HandleOversized(const OversizedMessage& message) {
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
  const std::string limit = std::to_string(kMaxMessageBody >> 20);
  if (id.is_string() || id.is_number_integer()) {
    send_(SerializeJson(ErrorResponse(
        id, rpc_error::kRequestFailed,
        "Message of " + std::to_string(message.Length) + " bytes is over the limit of " + limit + " MiB; not read")));
  }
  if (id.is_null() && uri.is_string() && method.is_string() &&
      (method == "textDocument/didOpen" || method == "textDocument/didChange")) {
    const std::string& document = uri.get_ref<const std::string&>();
    // Whatever the server held of it is out of date now.
    if (documents_.Find(document) != nullptr) {
      documents_.Close(document);
      Recheck(document);
    }
    if (std::find(told_too_large_.begin(), told_too_large_.end(), document) != told_too_large_.end()) return;
    told_too_large_.push_back(document);
    const std::optional<std::string> path = PathOfFileUri(document, platform_.Style());
    static constexpr Cp1251Literal kHead = u8"Документ ";
    static constexpr Cp1251Literal kMiddle = u8" слишком велик для сервера: сообщение с его текстом больше ";
    static constexpr Cp1251Literal kTail = u8" МиБ. Проверки и подсказки для него недоступны.";
    ShowMessage(1, ShownText(kHead) + path.value_or(document) + ShownText(kMiddle) + limit + ShownText(kTail));
  }
}

void LanguageServer::CompileAll(const std::string& folder_uri) {
  const std::optional<std::string> path = PathOfFileUri(folder_uri, platform_.Style());
  if (!path) throw RpcError(rpc_error::kInvalidParams, "Not a folder: " + folder_uri);
  const CompileAllOutcome outcome = CompileAllInFolder(platform_, *path);
  ShowMessage(outcome.Succeeded ? 3 : 1, outcome.Text);
}

// The place in the script, as a location the editor opens; null after
// telling the user why there is none.
Json LanguageServer::WhereFromGame(const std::string& place, const std::string& folder_uri) {
  const std::optional<std::string> path = PathOfFileUri(folder_uri, platform_.Style());
  if (!path) throw RpcError(rpc_error::kInvalidParams, "Not a folder: " + folder_uri);
  const WhereOutcome outcome = varnel::WhereFromGame(platform_, *path, place, encoding_);
  if (!outcome.Uri) {
    ShowMessage(1, outcome.Text);
    return nullptr;
  }
  return {{"uri", *outcome.Uri}, {"range", {{"start", ToJson(outcome.At)}, {"end", ToJson(outcome.At)}}}};
}

Json LanguageServer::ExecuteCommand(const Json& params) {
  const std::string command = params.at("command").get<std::string>();
  const Json arguments = params.value("arguments", Json::array());
  if (command == "varnel.compileAll") {
    // The folder given, else the workspace's own.
    if (arguments.is_array() && !arguments.empty() && arguments[0].is_string()) {
      CompileAll(arguments[0].get<std::string>());
    } else if (!root_uri_.empty()) {
      CompileAll(root_uri_);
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
    const std::string folder =
        arguments.size() > 1 && arguments[1].is_string() ? arguments[1].get<std::string>() : root_uri_;
    if (folder.empty()) throw RpcError(rpc_error::kInvalidParams, "varnel.whereFromGame takes the URI of a folder");
    return WhereFromGame(arguments[0].get<std::string>(), folder);
  }
  if (command != "varnel.compile") throw RpcError(rpc_error::kInvalidParams, "Unknown command: " + command);
  if (!arguments.is_array() || arguments.empty() || !arguments[0].is_string()) {
    throw RpcError(rpc_error::kInvalidParams, "varnel.compile takes the URI of a file of the pair");
  }
  CompilePair(arguments[0].get<std::string>());
  return nullptr;
}

}  // namespace varnel
