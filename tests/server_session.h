// A client session against the language server, for the tests of the
// dispatch and of each feature's adapter: on a fake disk, or (POSIX) on a
// mod of real files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fake_platform.h"
#include "server/language_server.h"
#include "test_text.h"

#ifndef _WIN32
#include <chrono>
#include <filesystem>

#include "files_only_platform.h"
#include "temporary_folder.h"
#endif

namespace varnel {

inline constexpr std::string_view kTxtUri = "file:///mod/src/quest.txt";
inline constexpr std::string_view kErmUri = "file:///mod/src/quest.erm";

// One client session against a server on a fake disk, or on another
// system's files.
template <class System>
struct BasicSession {
  System platform;
  std::vector<Json> sent;
  std::vector<std::string> log;
  LanguageServer server{platform, [this](std::string_view body) { sent.push_back(Json::parse(body)); },
                        [this](const std::string& text) { log.push_back(text); }};
  int next_id = 1;

  explicit BasicSession(bool initialize = true, Json capabilities = Json::object()) {
    if (initialize) Request("initialize", {{"capabilities", capabilities}});
  }
  Json Request(const std::string& method, Json params) {
    const int id = next_id++;
    server.Handle(SerializeJson({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}));
    for (const Json& message : sent) {
      if (message.value("id", Json()) == id) return message;
    }
    return "<no response>";
  }
  Json Result(const std::string& method, Json params) {
    return Request(method, std::move(params)).value("result", Json("<error>"));
  }
  void Notify(const std::string& method, Json params) {
    server.Handle(SerializeJson({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}));
  }
  void Open(std::string_view uri, std::string text) {
    Notify("textDocument/didOpen",
           {{"textDocument", {{"uri", uri}, {"languageId", "erm"}, {"version", 1}, {"text", text}}}});
  }
  void Replace(std::string_view uri, std::string text) {
    Notify("textDocument/didChange",
           {{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", {{{"text", text}}}}});
  }
  // The window/showMessage notifications sent so far.
  std::vector<Json> Shown() const {
    std::vector<Json> shown;
    for (const Json& message : sent) {
      if (message.value("method", "") == "window/showMessage") shown.push_back(message["params"]);
    }
    return shown;
  }
  // The diagnostics last published for a URI; null when none were.
  Json Diagnostics(std::string_view uri) const {
    Json last;
    for (const Json& message : sent) {
      if (message.value("method", "") == "textDocument/publishDiagnostics" && message["params"]["uri"] == uri) {
        last = message["params"]["diagnostics"];
      }
    }
    return last;
  }
  static Json At(std::string_view uri, int line, int character) {
    return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
  }
};

using Session = BasicSession<FakePlatform>;

inline Json RangeOf(int line, int start, int end) {
  return {{"start", {{"line", line}, {"character", start}}}, {"end", {{"line", line}, {"character", end}}}};
}

// The pair the feature tests share: the declarations on disk (Windows-1251),
// the script open in the editor (UTF-8).
struct PairSession : Session {
  PairSession() {
    platform.files["/mod/src/quest.txt"] = W(u8"(HERO) = 'Сэр'\r\nGOLD = v100\r\nSTAGE = v101\r\n");
    Open(kErmUri,
         "!!VR$GOLD$:S1;\r\n"
         "!!IF:M^%$STAGE[2]$ (HERO)^;\r\n"
         "~PAID = v130\r\n"
         "!!VR$PAID$:S$GOLD$;\r\n"
         "~~\r\n");
  }
};

#ifndef _WIN32
// A mod of two pairs on disk whose declarations collide, quest.erm open.
// More files may be written before the server starts (relative to the
// folder, as "mod/src/shop.erm").
struct ModSession : BasicSession<FilesOnlyPlatform> {
  TemporaryFolder folder{"varnel-ledger"};
  std::string root, quest_erm, quest_txt, hero_txt, hero_erm;

  // more: further files of the mod, by their path in mod/.
  explicit ModSession(const std::string& initialize_key = "workspaceFolders", Json locale = Json(),
                      const std::vector<std::pair<std::string, std::string>>& more = {})
      : BasicSession(false) {
    std::filesystem::create_directories(folder.root() / "mod/src");
    folder.Write("mod/src/quest.txt", "GOLD = v100\r\n");
    folder.Write("mod/src/quest.erm", "!!VR$GOLD$:S1;\n");
    folder.Write("mod/src/hero.txt", "HP = v100\r\n");
    folder.Write("mod/src/hero.erm", "!!VR$HP$:S1;\n");
    for (const auto& [path, bytes] : more) folder.Write("mod/" + path, bytes);
    root = "file://" + (folder.root() / "mod").string();
    quest_erm = root + "/src/quest.erm";
    quest_txt = root + "/src/quest.txt";
    hero_txt = root + "/src/hero.txt";
    hero_erm = root + "/src/hero.erm";
    Json params = {{"capabilities", Json::object()}};
    if (initialize_key == "workspaceFolders") {
      params["workspaceFolders"] = {{{"uri", root}, {"name", "mod"}}};
    } else if (initialize_key == "nested") {
      // A folder and its subfolder, both given.
      params["workspaceFolders"] = {{{"uri", root}, {"name", "mod"}}, {{"uri", root + "/src"}, {"name", "src"}}};
    } else if (initialize_key == "rootUri") {
      params["rootUri"] = root;
    } else if (initialize_key == "rootPath") {
      params["rootPath"] = (folder.root() / "mod").string();
    }
    if (!locale.is_null()) params["locale"] = locale;
    Request("initialize", params);
    Notify("initialized", Json::object());
    Open(quest_erm, "!!VR$GOLD$:S1;\n");
  }
  // Written on disk with a time the file system surely tells apart.
  void Rewrite(const std::string& relative, std::string_view bytes) {
    const std::filesystem::path path = folder.root() / relative;
    const auto before = std::filesystem::last_write_time(path);
    folder.Write(relative, bytes);
    std::filesystem::last_write_time(path, before + std::chrono::seconds(5));
  }
  // The errors last published for a URI, by their text.
  std::vector<std::string> Errors(const std::string& uri) const {
    std::vector<std::string> texts;
    for (const Json& diagnostic : Diagnostics(uri)) {
      if (diagnostic["severity"] == 1) texts.push_back(diagnostic["message"]);
    }
    return texts;
  }
  // The ledger's warnings last published for a URI, by their text.
  std::vector<std::string> Warnings(const std::string& uri) const {
    std::vector<std::string> texts;
    for (const Json& diagnostic : Diagnostics(uri)) {
      if (diagnostic["severity"] == 2) texts.push_back(diagnostic["message"]);
    }
    return texts;
  }
};
#endif

}  // namespace varnel
