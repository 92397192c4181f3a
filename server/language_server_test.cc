#include "server/language_server.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "fake_platform.h"
#include "server/message_framing.h"

#ifndef _WIN32
#include <filesystem>

#include "files_only_platform.h"
#include "temporary_folder.h"
#endif

namespace varnel {
namespace {

constexpr std::string_view kTxtUri = "file:///mod/src/quest.txt";
constexpr std::string_view kErmUri = "file:///mod/src/quest.erm";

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

Json RangeOf(int line, int start, int end) {
  return {{"start", {{"line", line}, {"character", start}}}, {"end", {{"line", line}, {"character", end}}}};
}

TEST(LanguageServer, KeepsTheProtocolsLifecycle) {
  Session fresh(false);
  EXPECT_EQ(-32002, fresh.Request("textDocument/hover", Session::At(kErmUri, 0, 0))["error"]["code"]);
  const Json initialized = fresh.Result("initialize", {{"capabilities", Json::object()}});
  EXPECT_EQ("utf-16", initialized["capabilities"]["positionEncoding"]);
  EXPECT_EQ("Varnel_LS", initialized["serverInfo"]["name"]);
  EXPECT_EQ(-32600, fresh.Request("initialize", Json::object())["error"]["code"]);
  EXPECT_EQ(-32601, fresh.Request("textDocument/formatting", Json::object())["error"]["code"]);
  EXPECT_EQ(Json(nullptr), fresh.Result("shutdown", nullptr));
  EXPECT_EQ(-32600, fresh.Request("textDocument/hover", Session::At(kErmUri, 0, 0))["error"]["code"]);
  EXPECT_FALSE(fresh.server.Exited());
  fresh.Notify("exit", nullptr);
  EXPECT_TRUE(fresh.server.Exited());
  EXPECT_EQ(0, fresh.server.ExitCode());

  Session abrupt;
  abrupt.Notify("exit", nullptr);
  EXPECT_EQ(1, abrupt.server.ExitCode());

  const Json utf8 = {{"general", {{"positionEncodings", {"utf-16", "utf-8"}}}}};
  Session offered(false);
  EXPECT_EQ("utf-8", offered.Result("initialize", {{"capabilities", utf8}})["capabilities"]["positionEncoding"]);
}

TEST(LanguageServer, AnswersBadInputAndGoesOn) {
  Session session;
  session.server.Handle("{not json");
  EXPECT_EQ(-32700, session.sent.back()["error"]["code"]);
  session.Notify("$/cancelRequest", {{"id", 1}});
  session.Notify("textDocument/didOpen", {{"textDocument", 5}});  // a notification of the wrong shape
  const std::size_t answers = session.sent.size();
  EXPECT_EQ(-32602, session.Request("textDocument/hover", {{"textDocument", 1}})["error"]["code"]);
  EXPECT_EQ(answers + 1, session.sent.size());
}

TEST(LanguageServer, GivesEmptyResultsForADocumentItDoesNotHold) {
  Session session;
  const Json at = Session::At("file:///elsewhere/plain.erm", 0, 0);
  EXPECT_EQ(Json::array(), session.Result("textDocument/completion", at));
  EXPECT_EQ(Json(nullptr), session.Result("textDocument/hover", at));
  EXPECT_EQ(Json(nullptr), session.Result("textDocument/definition", at));
  EXPECT_EQ(Json::array(), session.Result("textDocument/references", at));
  EXPECT_EQ(Json::array(), session.Result("textDocument/documentSymbol", {{"textDocument", at["textDocument"]}}));
  Json rename = at;
  rename["newName"] = "X";
  EXPECT_EQ(Json(nullptr), session.Result("textDocument/rename", rename));
  EXPECT_EQ(Json::array(), session.Result("textDocument/codeAction",
                                          {{"textDocument", at["textDocument"]}, {"range", RangeOf(0, 0, 0)}}));
}

TEST(LanguageServer, LeavesPlainErmAlone) {
  Session session;
  const std::size_t before = session.sent.size();
  session.Open(kErmUri, "!!VR$NOPE$:S1;\r\n");  // no quest.txt beside it
  session.Open("file:///mod/src/readme.txt", "text");
  EXPECT_EQ(before, session.sent.size());
}

TEST(LanguageServer, ReportsTheCompilersErrorOnTheLineTheAuthorSees) {
  Session session;
  session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  // A lone CR ends a line for the editor, not for the compiler.
  session.Open(kErmUri, "; a\rb\r\n!!VR$NOPE$:S$GOLD$;\r\n");
  const Json diagnostics = session.Diagnostics(kErmUri);
  ASSERT_EQ(1u, diagnostics.size()) << diagnostics;
  const Json& diagnostic = diagnostics[0];
  EXPECT_EQ("Переменной $NOPE$ не существует!", diagnostic["message"]);
  EXPECT_EQ("Varnel", diagnostic["source"]);
  EXPECT_EQ(1, diagnostic["severity"]);
  const Json& range = diagnostic["range"];
  EXPECT_EQ(2, range["start"]["line"]);
  EXPECT_EQ(2, range["end"]["line"]);
  // The whole reference, as the compiler spans it: "$NOPE$".
  EXPECT_EQ(4, range["start"]["character"]) << range;
  EXPECT_EQ(10, range["end"]["character"]) << range;
  EXPECT_EQ(Json::array(), session.Diagnostics(kTxtUri));

  session.Replace(kErmUri, "!!VR$GOLD$:S1;\r\n");
  EXPECT_EQ(Json::array(), session.Diagnostics(kErmUri));
  EXPECT_EQ(Json::array(), session.Diagnostics(kTxtUri));
  // The declarations' banner goes too.
  session.Open(kTxtUri, "GOLD = \r\n");
  ASSERT_EQ(1u, session.Diagnostics(kTxtUri).size());
  EXPECT_EQ("Некорректное значение переменной $GOLD$ !", session.Diagnostics(kTxtUri)[0]["message"]);
}

TEST(LanguageServer, CompilesThePairAsTheEditorShowsIt) {
  Session session;
  session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  session.platform.files["/mod/src/quest.erm"] = "!!VR$NOPE$:S1;\r\n";
  session.Open(kErmUri, "!!VR$GOLD$:S1;\r\n");  // the fix, not saved
  EXPECT_EQ(Json(nullptr),
            session.Result("workspace/executeCommand", {{"command", "varnel.compile"}, {"arguments", {kTxtUri}}}));
  Json shown;
  for (const Json& message : session.sent) {
    if (message.value("method", "") == "window/showMessage") shown = message;
  }
  ASSERT_FALSE(shown.is_null());
  EXPECT_EQ(3, shown["params"]["type"]);
  EXPECT_EQ("/mod/quest.erm\nСкомпилирован текст из редактора, не сохранённый в файл: quest.erm",
            shown["params"]["message"]);
  EXPECT_EQ("!!VRv100:S1;\r\n", session.platform.files["/mod/src/../quest.erm"]);
}

// varnel.compileAll compiles the folder given, else the workspace's own
// from initialize; here neither is on disk, which the user is told.
TEST(LanguageServer, CompilesEveryPairOfTheWorkspace) {
  struct Case {
    Json initialize;
    Json arguments;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{{"capabilities", Json::object()}, {"rootUri", "file:///no-such-mod"}},
       Json::array(),
       "Папка не найдена: /no-such-mod"},
      {{{"capabilities", Json::object()},
        {"rootUri", "file:///no-such-mod"},
        {"workspaceFolders", {{{"uri", "file:///no-such-game"}, {"name", "game"}}}}},
       Json::array(),
       "Папка не найдена: /no-such-game"},
      {{{"capabilities", Json::object()}, {"rootUri", "file:///no-such-mod"}},
       {"file:///other%20mod"},
       "Папка не найдена: /other mod"},
  };
  for (const Case& c : cases) {
    Session session(false);
    session.Request("initialize", c.initialize);
    session.Result("workspace/executeCommand", {{"command", "varnel.compileAll"}, {"arguments", c.arguments}});
    Json shown;
    for (const Json& message : session.sent) {
      if (message.value("method", "") == "window/showMessage") shown = message;
    }
    ASSERT_FALSE(shown.is_null()) << c.shown;
    EXPECT_EQ(1, shown["params"]["type"]) << c.shown;
    EXPECT_EQ(c.shown, shown["params"]["message"]);
  }
}

// varnel.whereFromGame takes the place and the folder, else the workspace's;
// where there is no place it tells the user and answers null.
TEST(LanguageServer, FindsThePlaceTheGameNames) {
  Session session(false);
  session.Request("initialize", {{"capabilities", Json::object()}, {"rootUri", "file:///no-such-game"}});
  EXPECT_EQ(-32602, session.Request("workspace/executeCommand", {{"command", "varnel.whereFromGame"},
                                                                 {"arguments", Json::array()}})["error"]["code"]);
  for (const auto& [arguments, shown] : std::vector<std::pair<Json, std::string>>{
           {{"quest.erm:1:1"}, "Папка не найдена: /no-such-game"},
           {{"quest.erm:1:1", "file:///other"}, "Папка не найдена: /other"},
       }) {
    EXPECT_EQ(Json(nullptr), session.Result("workspace/executeCommand",
                                            {{"command", "varnel.whereFromGame"}, {"arguments", arguments}}));
    ASSERT_FALSE(session.Shown().empty());
    EXPECT_EQ(shown, session.Shown().back()["message"]);
  }
}

TEST(LanguageServer, ChecksThePairAgainWhenEitherFileChanges) {
  Session session;
  session.platform.files["/mod/src/quest.erm"] = "!!VR$GOLD$:S1;\r\n";
  session.Open(kTxtUri, "GOLD = v100\r\n");
  EXPECT_EQ(Json::array(), session.Diagnostics(kErmUri));
  session.Replace(kTxtUri, "GOLDEN = v100\r\n");
  const Json diagnostics = session.Diagnostics(kErmUri);
  ASSERT_EQ(1u, diagnostics.size()) << diagnostics;
  EXPECT_EQ("Переменной $GOLD$ не существует!", diagnostics[0]["message"]);
  // The script opened: its text is the editor's from now on.
  session.Open(kErmUri, "!!VR$GOLDEN$:S1;\r\n");
  EXPECT_EQ(Json::array(), session.Diagnostics(kErmUri));
  // Closed, the script is read from disk again; both closed, what was said
  // is withdrawn.
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", kErmUri}}}});
  ASSERT_EQ(1u, session.Diagnostics(kErmUri).size());
  EXPECT_EQ("Переменной $GOLD$ не существует!", session.Diagnostics(kErmUri)[0]["message"]);
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", kTxtUri}}}});
  EXPECT_EQ(Json::array(), session.Diagnostics(kErmUri));
  EXPECT_EQ(Json::array(), session.Diagnostics(kTxtUri));
}

TEST(LanguageServer, FlagsCharactersWindows1251CannotHold) {
  Session session;
  session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  session.Open(kErmUri, "!!IF:M^\xF0\x9F\x98\x80\xD0\x96\xC5\x91^;\r\n");  // "😀Жő"
  const Json diagnostics = session.Diagnostics(kErmUri);
  ASSERT_EQ(2u, diagnostics.size()) << diagnostics;
  EXPECT_EQ(RangeOf(0, 7, 9), diagnostics[0]["range"]);
  EXPECT_EQ("Символа «\xF0\x9F\x98\x80» (U+1F600) нет в кодировке Windows-1251: игра не сможет его показать",
            diagnostics[0]["message"]);
  EXPECT_EQ(RangeOf(0, 10, 11), diagnostics[1]["range"]);
}

// A message too large to read: a request gets its answer, an error; the
// user is told once of a document that is too large, and what the server
// held of it is not served as if it were still the editor's.
TEST(LanguageServer, AnswersAndTellsOfAMessageTooLargeToRead) {
  Session session;
  session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  session.Open(kErmUri, "!!VR$GOLD$:S1;\r\n");
  const std::size_t length = kMaxMessageBody + 1;
  session.server.HandleOversized({length, "5", R"("textDocument/hover")", ""});
  ASSERT_EQ(5, session.sent.back().value("id", 0)) << session.sent.back();
  EXPECT_EQ(-32803, session.sent.back()["error"]["code"]);
  EXPECT_EQ("Message of 67108865 bytes is over the limit of 64 MiB; not read", session.sent.back()["error"]["message"]);
  EXPECT_TRUE(session.Shown().empty());

  const std::string big = R"("file:///mod/src/big%1B.erm")";
  session.server.HandleOversized({length, "", R"("textDocument/didOpen")", big});
  session.server.HandleOversized({length, "", R"("textDocument/didOpen")", big});
  const std::vector<Json> shown = session.Shown();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(1, shown[0]["type"]);
  EXPECT_EQ(
      "Документ /mod/src/big\xE2\x90\x9B.erm слишком велик для сервера: сообщение с его текстом больше 64 МиБ. "
      "Проверки и подсказки для него недоступны.",
      shown[0]["message"]);

  // Too large a change of the open script: the editor's text is unknown now.
  session.server.HandleOversized({length, "", R"("textDocument/didChange")", "\"" + std::string(kErmUri) + "\""});
  EXPECT_EQ(2u, session.Shown().size());
  EXPECT_EQ(Json(nullptr), session.Result("textDocument/hover", Session::At(kErmUri, 0, 6)));
  // An id of no allowed kind is no request; a notification of another kind is dropped quietly.
  const std::size_t before = session.sent.size();
  session.server.HandleOversized({length, "[1]", "", ""});
  session.server.HandleOversized({length, "", R"("$/progress")", ""});
  EXPECT_EQ(before, session.sent.size());
}

// The other file of the pair is there but cannot be read: the open file
// says so with the compiler's message, until it can be read again.
TEST(LanguageServer, SaysWhenTheOtherFileCannotBeRead) {
  const struct {
    LoadStatus status;
    bool folder;  // no file there, but a folder of its name, which only loading shows
    std::string message;
  } cases[] = {
      {LoadStatus::OpenFailed, false,
       "Не удалось открыть указанный файл (quest.txt).\nФайл заблокирован или уже используется"},
      {LoadStatus::ReadFailed, false, "Возникла ошибка при загрузке файла (quest.txt)."},
      {LoadStatus::ReadFailed, true, "Указанный файл не существует! (quest.txt)."},
  };
  for (const auto& c : cases) {
    Session session;
    if (!c.folder) session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
    session.platform.load_failures["/mod/src/quest.txt"] = c.status;
    session.Open(kErmUri, "!!VR$GOLD$:S1;\r\n");
    const Json diagnostics = session.Diagnostics(kErmUri);
    ASSERT_EQ(1u, diagnostics.size()) << diagnostics;
    EXPECT_EQ(c.message, diagnostics[0]["message"]);
    EXPECT_EQ(RangeOf(0, 0, 0), diagnostics[0]["range"]);
    EXPECT_EQ(Json::array(), session.Diagnostics(kTxtUri));
    session.platform.load_failures.clear();
    session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
    session.Replace(kErmUri, "!!VR$GOLD$:S2;\r\n");
    EXPECT_EQ(Json::array(), session.Diagnostics(kErmUri));
  }
  // The script, from the declarations' side.
  Session session;
  session.platform.files["/mod/src/quest.erm"] = "!!VR$GOLD$:S1;\r\n";
  session.platform.load_failures["/mod/src/quest.erm"] = LoadStatus::ReadFailed;
  session.Open(kTxtUri, "GOLD = v100\r\n");
  ASSERT_EQ(1u, session.Diagnostics(kTxtUri).size());
  EXPECT_EQ("Возникла ошибка при загрузке файла (quest.erm).", session.Diagnostics(kTxtUri)[0]["message"]);
  // A folder named as the script.
  session.platform.files.erase("/mod/src/quest.erm");
  session.Replace(kTxtUri, "GOLD = v101\r\n");
  ASSERT_EQ(1u, session.Diagnostics(kTxtUri).size());
  EXPECT_EQ("Файл \"quest.erm\" не существует!", session.Diagnostics(kTxtUri)[0]["message"]);
  // Nothing there at all: plain text, nothing said.
  session.platform.load_failures.clear();
  session.Replace(kTxtUri, "GOLD = v102\r\n");
  EXPECT_EQ(Json::array(), session.Diagnostics(kTxtUri));
}

// Saves in a burst are one compile once the client pauses, and one message:
// success or failure, each burst says how it ended.
TEST(LanguageServer, CompilesOnSaveOncePerBurst) {
  Session session;
  session.Notify("workspace/didChangeConfiguration", {{"settings", {{"varnel", {{"compileOnSave", true}}}}}});
  session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  session.platform.files["/mod/src/quest.erm"] = "!!VR$GOLD$:S1;\r\n";
  session.Open(kErmUri, "!!VR$GOLD$:S1;\r\n");
  const auto burst = [&] {
    for (int i = 0; i < 1000; ++i) session.Notify("textDocument/didSave", {{"textDocument", {{"uri", kErmUri}}}});
    session.Notify("textDocument/didSave", {{"textDocument", {{"uri", kTxtUri}}}});  // the same pair
  };
  burst();
  EXPECT_TRUE(session.Shown().empty());
  EXPECT_TRUE(session.server.HasDeferredWork());
  session.server.Idle();
  EXPECT_FALSE(session.server.HasDeferredWork());
  ASSERT_EQ(1u, session.Shown().size());
  EXPECT_EQ(3, session.Shown()[0]["type"]);
  EXPECT_EQ(1u, session.platform.written.size());

  session.Replace(kErmUri, "!!VR$NOPE$:S1;\r\n");
  for (int round = 0; round < 2; ++round) {
    burst();
    session.server.Idle();
    ASSERT_EQ(2u + static_cast<std::size_t>(round), session.Shown().size());
    EXPECT_EQ(1, session.Shown().back()["type"]);
  }
  session.server.Idle();  // nothing put off
  EXPECT_EQ(3u, session.Shown().size());
}

// A path from the disk reaches the editor's message as the terminal shows
// it: control characters as their pictures.
TEST(LanguageServer, ShowsPathsInMessagesAsTheTerminalDoes) {
  Session session;
  session.platform.files["/mod\x1B]0;x\x07/src/quest.txt"] = "GOLD = v100\r\n";
  session.platform.files["/mod\x1B]0;x\x07/src/quest.erm"] = "!!VR$GOLD$:S1;\r\n";
  session.Result("workspace/executeCommand",
                 {{"command", "varnel.compile"}, {"arguments", {"file:///mod%1B%5D0%3Bx%07/src/quest.erm"}}});
  ASSERT_EQ(1u, session.Shown().size());
  EXPECT_EQ("/mod\xE2\x90\x9B]0;x\xE2\x90\x87/quest.erm", session.Shown()[0]["message"]);
}

// A lone surrogate in a change is the editor's one character, U+FFFD: the
// change applies, and later changes land where the editor made them.
TEST(LanguageServer, KeepsInStepThroughALoneSurrogate) {
  Session session;
  session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  session.Open(kErmUri, "!!VR$GOLD$:S1;\r\n");
  const auto change = [&](int version, int start, int end, std::string_view text) {
    session.server.Handle(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
                          std::string(kErmUri) + R"(","version":)" + std::to_string(version) +
                          R"(},"contentChanges":[{"range":{"start":{"line":0,"character":)" + std::to_string(start) +
                          R"(},"end":{"line":0,"character":)" + std::to_string(end) + R"(}},"text":")" +
                          std::string(text) + R"("}]}})");
  };
  change(2, 0, 0, R"(\ud800)");
  change(3, 6, 10, "NOPE");  // GOLD, one place on
  const Json diagnostics = session.Diagnostics(kErmUri);
  ASSERT_EQ(2u, diagnostics.size()) << diagnostics;
  EXPECT_EQ(RangeOf(0, 0, 1), diagnostics[0]["range"]);
  EXPECT_EQ("Символа «\xEF\xBF\xBD» (U+FFFD) нет в кодировке Windows-1251: игра не сможет его показать",
            diagnostics[0]["message"]);
  EXPECT_EQ("Переменной $NOPE$ не существует!", diagnostics[1]["message"]);
  for (const Json& message : session.sent) EXPECT_FALSE(message.contains("error")) << message;
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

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

TEST(LanguageServerFeatures, CompletesDeclaredAndLocalNames) {
  PairSession session;
  session.Notify("textDocument/didChange", {{"textDocument", {{"uri", kErmUri}, {"version", 2}}},
                                            {"contentChanges", {{{"range", RangeOf(3, 0, 0)}, {"text", "!!VR$"}}}}});
  const Json items = session.Result("textDocument/completion", Session::At(kErmUri, 3, 5));
  std::map<std::string, Json> by_label;
  for (const Json& item : items) by_label[item["label"]] = item;
  ASSERT_TRUE(by_label.count("GOLD") && by_label.count("PAID") && by_label.count("STAGE")) << items;
  EXPECT_FALSE(by_label.count("HERO"));
  EXPECT_EQ("v100", by_label["GOLD"]["detail"]);
  EXPECT_EQ("v130", by_label["PAID"]["detail"]);
  EXPECT_EQ((Json{{"range", RangeOf(3, 5, 5)}, {"newText", "GOLD$"}}), by_label["GOLD"]["textEdit"]);
  // What is typed of the name is replaced, in the editor's units.
  session.Notify("textDocument/didChange", {{"textDocument", {{"uri", kErmUri}, {"version", 3}}},
                                            {"contentChanges", {{{"range", RangeOf(3, 5, 5)}, {"text", "g"}}}}});
  const Json typed = session.Result("textDocument/completion", Session::At(kErmUri, 3, 6));
  ASSERT_EQ(1u, typed.size()) << typed;
  EXPECT_EQ((Json{{"range", RangeOf(3, 5, 6)}, {"newText", "GOLD$"}}), typed[0]["textEdit"]);
}

TEST(LanguageServerFeatures, HoversDefinesAndFindsReferences) {
  PairSession session;
  const Json hover = session.Result("textDocument/hover", Session::At(kErmUri, 1, 11));
  EXPECT_EQ("```\n$STAGE[2]$ \u2192 v103\n```\nОбъявлено: quest.txt, строка 3", hover["contents"]["value"]) << hover;
  EXPECT_EQ(RangeOf(1, 8, 18), hover["range"]);
  EXPECT_EQ(Json(nullptr), session.Result("textDocument/hover", Session::At(kErmUri, 0, 1)));

  const Json definition = session.Result("textDocument/definition", Session::At(kErmUri, 0, 6));
  EXPECT_EQ((Json{{"uri", kTxtUri}, {"range", RangeOf(1, 0, 4)}}), definition);
  const Json local = session.Result("textDocument/definition", Session::At(kErmUri, 3, 6));
  EXPECT_EQ((Json{{"uri", kErmUri}, {"range", RangeOf(2, 1, 5)}}), local);

  Json params = Session::At(kErmUri, 0, 6);
  params["context"] = {{"includeDeclaration", false}};
  const Json uses = session.Result("textDocument/references", params);
  EXPECT_EQ((Json{{{"uri", kErmUri}, {"range", RangeOf(0, 5, 9)}}, {{"uri", kErmUri}, {"range", RangeOf(3, 13, 17)}}}),
            uses);

  const Json symbols = session.Result("textDocument/documentSymbol", {{"textDocument", {{"uri", kTxtUri}}}});
  ASSERT_EQ(3u, symbols.size()) << symbols;
  EXPECT_EQ("HERO", symbols[0]["name"]);
  EXPECT_EQ(14, symbols[0]["kind"]);
  EXPECT_EQ("Сэр", symbols[0]["detail"]);
  EXPECT_EQ(RangeOf(2, 0, 5), symbols[2]["selectionRange"]);
}

// A long constant's text is cut between letters, never inside one.
TEST(LanguageServerFeatures, ShortensAnOutlinesDetailBetweenLetters) {
  Session session;
  session.platform.files["/mod/src/quest.txt"] = W(u8"(TALE) = '") + std::string(70, '\xC6') + "'\r\n";
  session.Open(kErmUri, "!!IF:M^(TALE)^;\r\n");
  const Json symbols = session.Result("textDocument/documentSymbol", {{"textDocument", {{"uri", kTxtUri}}}});
  ASSERT_EQ(1u, symbols.size()) << symbols;
  std::string letters;
  for (int i = 0; i < 60; ++i) letters += "Ж";
  EXPECT_EQ(letters + "...", symbols[0]["detail"]);
}

// After each reference, what it becomes; only in the script, only in the
// range asked, and not when the setting turns them off.
TEST(LanguageServerFeatures, ShowsWhatEachReferenceBecomes) {
  PairSession session;
  const auto hint = [](int line, int character, std::string label) {
    return Json{{"position", {{"line", line}, {"character", character}}}, {"label", label}, {"paddingLeft", true}};
  };
  const Json all = session.Result("textDocument/inlayHint", {{"textDocument", {{"uri", kErmUri}}}});
  EXPECT_EQ(
      (Json{hint(0, 10, "v100"), hint(1, 18, "v103"), hint(1, 25, "Сэр"), hint(3, 10, "v130"), hint(3, 18, "v100")}),
      all);
  const Json line = session.Result(
      "textDocument/inlayHint",
      {{"textDocument", {{"uri", kErmUri}}},
       {"range", {{"start", {{"line", 1}, {"character", 0}}}, {"end", {{"line", 2}, {"character", 0}}}}}});
  EXPECT_EQ((Json{hint(1, 18, "v103"), hint(1, 25, "Сэр")}), line);
  EXPECT_EQ(Json::array(), session.Result("textDocument/inlayHint", {{"textDocument", {{"uri", kTxtUri}}}}));

  // A long constant shows its first line shortened, an empty one its quotes.
  session.platform.files["/mod/src/quest.txt"] =
      W(u8"(LONG) = 'Длинный текст, которому нет конца и края\r\nвторая'\r\n(NONE) = ''\r\n");
  session.Replace(kErmUri, "(LONG)(NONE) $X$\r\n");
  EXPECT_EQ((Json{hint(0, 6, "Длинный текст, которому нет ко..."), hint(0, 12, "\"\"")}),
            session.Result("textDocument/inlayHint", {{"textDocument", {{"uri", kErmUri}}}}));

  session.Notify("workspace/didChangeConfiguration", {{"settings", {{"varnel", {{"inlayHints", false}}}}}});
  EXPECT_EQ(Json::array(), session.Result("textDocument/inlayHint", {{"textDocument", {{"uri", kErmUri}}}}));
  Session off(false);
  off.Request("initialize", {{"capabilities", Json::object()}, {"initializationOptions", {{"inlayHints", false}}}});
  off.platform.files["/mod/src/quest.txt"] = W(u8"GOLD = v100\r\n");
  off.Open(kErmUri, "$GOLD$");
  EXPECT_EQ(Json::array(), off.Result("textDocument/inlayHint", {{"textDocument", {{"uri", kErmUri}}}}));
}

// A raw register of the script: a code action that opens the rename prompt,
// and the rename that declares the name and uses it everywhere, refused when
// the pair would not compile or its output would change.
TEST(LanguageServerFeatures, NamesARawRegister) {
  PairSession session;
  session.Replace(kErmUri, "!!VRv402:S1;!!VRv402:S$GOLD$; !!VRv0403:S1;\r\n");
  const Json actions = session.Result("textDocument/codeAction", {{"textDocument", {{"uri", kErmUri}}},
                                                                  {"range", RangeOf(0, 5, 5)},
                                                                  {"context", {{"diagnostics", Json::array()}}}});
  ASSERT_EQ(1u, actions.size()) << actions;
  EXPECT_EQ("Назвать регистр v402…", actions[0]["title"]);
  EXPECT_EQ("editor.action.rename", actions[0]["command"]["command"]);

  Json params = Session::At(kErmUri, 0, 5);
  params["newName"] = "TAX";
  const Json edit = session.Result("textDocument/rename", params);
  EXPECT_EQ((Json{{{"range", RangeOf(3, 0, 0)}, {"newText", "TAX = v402\r\n"}}}),
            edit["changes"][std::string(kTxtUri)]);
  EXPECT_EQ((Json{{{"range", RangeOf(0, 4, 8)}, {"newText", "$TAX$"}},
                  {{"range", RangeOf(0, 16, 20)}, {"newText", "$TAX$"}}}),
            edit["changes"][std::string(kErmUri)]);

  params["newName"] = "GOLD";
  EXPECT_NE(std::string::npos,
            session.Request("textDocument/rename", params)["error"]["message"].get<std::string>().find(
                "С этим именем пара не компилируется: "));
  Json zeros = Session::At(kErmUri, 0, 35);
  zeros["newName"] = "TAX";
  EXPECT_EQ("Вывод компилятора изменился бы: регистр не переименован",
            session.Request("textDocument/rename", zeros)["error"]["message"]);
}

TEST(LanguageServerFeatures, RenamesAcrossThePairOrRefuses) {
  PairSession session;
  Json params = Session::At(kErmUri, 0, 6);
  params["newName"] = "TREASURE";
  const Json edit = session.Result("textDocument/rename", params);
  EXPECT_EQ((Json{{{"range", RangeOf(1, 0, 4)}, {"newText", "TREASURE"}}}), edit["changes"][std::string(kTxtUri)]);
  EXPECT_EQ(2u, edit["changes"][std::string(kErmUri)].size()) << edit;
  params["newName"] = "STAGE";
  EXPECT_EQ(-32803, session.Request("textDocument/rename", params)["error"]["code"]);
  params["newName"] = "\xF0\x9F\x98\x80";
  EXPECT_EQ(-32803, session.Request("textDocument/rename", params)["error"]["code"]);
}

TEST(LanguageServerFeatures, OffersToDeclareAnUndeclaredVariable) {
  PairSession session;
  session.Replace(kErmUri, "!!VR$NOPE$:S$STAGE[2]$;\r\n");
  const Json actions = session.Result("textDocument/codeAction", {{"textDocument", {{"uri", kErmUri}}},
                                                                  {"range", RangeOf(0, 6, 6)},
                                                                  {"context", {{"diagnostics", Json::array()}}}});
  ASSERT_EQ(1u, actions.size()) << actions;
  EXPECT_EQ("Объявить NOPE в quest.txt", actions[0]["title"]);
  EXPECT_EQ("quickfix", actions[0]["kind"]);
  // STAGE = v101 reaches v103 through its index: the next free one is v104.
  EXPECT_EQ((Json{{{"range", RangeOf(3, 0, 0)}, {"newText", "NOPE = v104\r\n"}}}),
            actions[0]["edit"]["changes"][std::string(kTxtUri)]);
  EXPECT_EQ(Json::array(), session.Result("textDocument/codeAction",
                                          {{"textDocument", {{"uri", kErmUri}}}, {"range", RangeOf(0, 14, 14)}}));
}

#ifndef _WIN32
// A mod of two pairs on disk whose declarations collide, quest.erm open.
struct ModSession : BasicSession<FilesOnlyPlatform> {
  TemporaryFolder folder{"varnel-ledger"};
  std::string quest_erm, quest_txt, hero_txt;

  explicit ModSession(const std::string& initialize_key = "workspaceFolders", Json locale = Json())
      : BasicSession(false) {
    std::filesystem::create_directories(folder.root() / "mod/src");
    folder.Write("mod/src/quest.txt", "GOLD = v100\r\n");
    folder.Write("mod/src/quest.erm", "!!VR$GOLD$:S1;\n");
    folder.Write("mod/src/hero.txt", "HP = v100\r\n");
    folder.Write("mod/src/hero.erm", "!!VR$HP$:S1;\n");
    const std::string root = "file://" + (folder.root() / "mod").string();
    quest_erm = root + "/src/quest.erm";
    quest_txt = root + "/src/quest.txt";
    hero_txt = root + "/src/hero.txt";
    Json params = {{"capabilities", Json::object()}};
    if (initialize_key == "workspaceFolders") {
      params["workspaceFolders"] = {{{"uri", root}, {"name", "mod"}}};
    } else if (initialize_key == "rootUri") {
      params["rootUri"] = root;
    } else if (initialize_key == "rootPath") {
      params["rootPath"] = (folder.root() / "mod").string();
    }
    if (!locale.is_null()) params["locale"] = locale;
    Request("initialize", params);
    Open(quest_erm, "!!VR$GOLD$:S1;\n");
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

TEST(LanguageServerWorkspace, TakesTheFoldersFromAnyOfInitializesFields) {
  for (const std::string key : {"workspaceFolders", "rootUri", "rootPath", "none"}) {
    ModSession session(key);
    EXPECT_EQ(key == "none" ? 0u : 1u, session.Warnings(session.quest_txt).size()) << key;
  }
}

// Asked for file events where the client takes the request, and only for a
// workspace; a client's answer to it is no request of its own.
TEST(LanguageServerWorkspace, AsksForFileEventsWhereTheClientTakesIt) {
  const Json dynamic = {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}};
  const auto asked = [](const Session& session) {
    for (const Json& message : session.sent) {
      if (message.value("method", "") == "client/registerCapability") return true;
    }
    return false;
  };
  for (const auto& [capabilities, folders, expected] : std::vector<std::tuple<Json, bool, bool>>{
           {dynamic, true, true}, {dynamic, false, false}, {Json::object(), true, false}}) {
    Session session(false);
    Json params = {{"capabilities", capabilities}};
    if (folders) params["rootPath"] = "/mod";
    session.Request("initialize", params);
    session.Notify("initialized", Json::object());
    EXPECT_EQ(expected, asked(session)) << capabilities << folders;
    const std::size_t before = session.sent.size();
    session.server.Handle(R"({"jsonrpc":"2.0","id":"varnel-watched-files","result":null})");
    EXPECT_EQ(before, session.sent.size());
  }
}

// Hover: what the reference becomes, where it is declared, then who else
// in the workspace claims its register; an index moves the register.
TEST(LanguageServerWorkspace, HoverNamesWhoElseClaimsTheRegister) {
  ModSession session;
  session.Replace(session.quest_erm, "!!VR$GOLD$:S$GOLD[1]$;\n");
  const std::string hover =
      session.Result("textDocument/hover", Session::At(session.quest_erm, 0, 6))["contents"]["value"];
  const std::string head = "```\n$GOLD$ \u2192 v100\n```\nОбъявлено: quest.txt, строка 1\n\nТакже занят: HP в ";
  EXPECT_EQ(head, hover.substr(0, head.size())) << hover;
  EXPECT_TRUE(hover.ends_with("/mod/src/hero.txt, строка 1")) << hover;
  const std::string indexed =
      session.Result("textDocument/hover", Session::At(session.quest_erm, 0, 14))["contents"]["value"];
  EXPECT_EQ("```\n$GOLD[1]$ \u2192 v101\n```\nОбъявлено: quest.txt, строка 1", indexed);
}

TEST(LanguageServerWorkspace, PublishesTheLedgersWarningsAsAPairChanges) {
  ModSession session;
  const std::vector<std::string> warnings = session.Warnings(session.quest_txt);
  ASSERT_EQ(1u, warnings.size());
  EXPECT_NE(std::string::npos, warnings[0].find("v100 также занят: HP в ")) << warnings[0];
  EXPECT_NE(std::string::npos, warnings[0].find("hero.txt, строка 1")) << warnings[0];
  EXPECT_EQ(1u, session.Warnings(session.hero_txt).size()) << "hero.txt says it too, closed as it is";

  // hero.txt open and edited: quest.txt's warning goes without a word to quest.
  session.Open(session.hero_txt, "HP = v100\r\n");
  EXPECT_EQ(1u, session.Warnings(session.hero_txt).size());
  session.Replace(session.hero_txt, "HP = v101\r\n");
  EXPECT_TRUE(session.Warnings(session.hero_txt).empty());
  EXPECT_TRUE(session.Warnings(session.quest_txt).empty());
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", session.hero_txt}}}});
  EXPECT_EQ(1u, session.Warnings(session.quest_txt).size()) << "hero.txt on disk still says v100";
  EXPECT_EQ(1u, session.Warnings(session.hero_txt).size());

  // quest.txt edited outside the editor, a watched-file event after it.
  session.folder.Write("mod/src/quest.txt", "GOLD = v102\r\n");
  session.Notify("workspace/didChangeWatchedFiles", {{"changes", {{{"uri", session.quest_txt}, {"type", 2}}}}});
  EXPECT_TRUE(session.Warnings(session.quest_txt).empty());
  EXPECT_TRUE(session.Warnings(session.hero_txt).empty());

  // The workspace folder taken away: no ledger any more.
  session.folder.Write("mod/src/quest.txt", "GOLD = v100\r\n");
  session.Notify("workspace/didChangeWatchedFiles", {{"changes", {{{"uri", session.quest_txt}, {"type", 2}}}}});
  ASSERT_EQ(1u, session.Warnings(session.quest_txt).size());
  ASSERT_EQ(1u, session.Warnings(session.hero_txt).size());
  const std::string root = "file://" + (session.folder.root() / "mod").string();
  session.Notify("workspace/didChangeWorkspaceFolders",
                 {{"event", {{"added", Json::array()}, {"removed", {{{"uri", root}, {"name", "mod"}}}}}}});
  EXPECT_TRUE(session.Warnings(session.quest_txt).empty());
  EXPECT_TRUE(session.Warnings(session.hero_txt).empty());
}
TEST(LanguageServerWorkspace, HoversOnADeclarationAndFixesFromOtherPairs) {
  ModSession session;
  // On the declaration itself too.
  session.Open(session.quest_txt, "GOLD = v100\r\n");
  const std::string hover =
      session.Result("textDocument/hover", Session::At(session.quest_txt, 0, 1))["contents"]["value"];
  EXPECT_NE(std::string::npos, hover.find("\n\nТакже занят: HP в ")) << hover;
  EXPECT_TRUE(hover.ends_with("hero.txt, строка 1")) << hover;

  session.Replace(session.quest_erm, "!!VR$HP$:S1;\n");
  const Json asked = {{"textDocument", {{"uri", session.quest_erm}}}, {"range", RangeOf(0, 6, 6)}};
  const Json actions = session.Result("textDocument/codeAction", asked);
  ASSERT_EQ(2u, actions.size()) << actions;
  EXPECT_EQ("Взять HP = v100 из hero.txt", actions[0]["title"]);
  EXPECT_TRUE(actions[0]["isPreferred"]);
  // v100 is GOLD's here and HP's there: the next one no script claims.
  EXPECT_EQ("Объявить HP в quest.txt", actions[1]["title"]);
  EXPECT_FALSE(actions[1]["isPreferred"]);
  EXPECT_EQ("HP = v101\r\n", actions[1]["edit"]["changes"][session.quest_txt][0]["newText"]);

  for (const auto& [locale, title] :
       std::vector<std::pair<Json, std::string>>{{"en-US", "Take HP = v100 from hero.txt"},
                                                 {"ru-RU", "Взять HP = v100 из hero.txt"},
                                                 {"de", "Take HP = v100 from hero.txt"}}) {
    ModSession other("workspaceFolders", locale);
    other.Replace(other.quest_erm, "!!VR$HP$:S1;\n");
    const Json offered = other.Result("textDocument/codeAction",
                                      {{"textDocument", {{"uri", other.quest_erm}}}, {"range", RangeOf(0, 6, 6)}});
    ASSERT_FALSE(offered.empty()) << locale;
    EXPECT_EQ(title, offered[0]["title"]) << locale;
  }
}
#endif

}  // namespace
}  // namespace varnel
