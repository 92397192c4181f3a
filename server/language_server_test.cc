#include "server/language_server.h"

#include <gtest/gtest.h>

#include "server/message_framing.h"
#include "server_session.h"

namespace varnel {
namespace {

// The order of the steps is the test: a request before "initialize", a second "initialize", an
// unknown method and a request after "shutdown" each get their own refusal, and none of these
// stops the session.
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

  // "exit" without "shutdown" before it must give a failing exit code.
  Session abrupt;
  abrupt.Notify("exit", nullptr);
  EXPECT_EQ(1, abrupt.server.ExitCode());

  // UTF-8 is picked although the client lists it second; the empty capabilities above fall back to
  // UTF-16.
  const Json utf8 = {{"general", {{"positionEncodings", {"utf-16", "utf-8"}}}}};
  Session offered(false);
  EXPECT_EQ("utf-8", offered.Result("initialize", {{"capabilities", utf8}})["capabilities"]["positionEncoding"]);
}

TEST(LanguageServer, AnswersBadInputAndGoesOn) {
  Session session;
  // Text that does not parse yields no id to look up, so the answer is taken from the end of sent.
  session.server.Handle("{not json");
  EXPECT_EQ(-32700, session.sent.back()["error"]["code"]);
  session.Notify("$/cancelRequest", {{"id", 1}});
  session.Notify("textDocument/didOpen", {{"textDocument", 5}});  // a notification of the wrong shape
  // Counted after the notifications, so the last check concerns the request alone: one error and
  // nothing more.
  const std::size_t answers = session.sent.size();
  EXPECT_EQ(-32602, session.Request("textDocument/hover", {{"textDocument", 1}})["error"]["code"]);
  EXPECT_EQ(answers + 1, session.sent.size());
}

// The empty value depends on the method: those that return lists give an empty array, the others
// null.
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

#ifndef _WIN32
TEST(LanguageServerWorkspace, TakesTheFoldersFromAnyOfInitializesFields) {
  // Nested folders list each script once: shop's TAX and its raw v300 are
  // one script's, never two; quest's GOLD collides with hero's HP alone.
  const std::vector<std::pair<std::string, std::string>> shop = {{"src/shop.txt", "TAX = v300\r\n"},
                                                                 {"src/shop.erm", "!!VR$TAX$:S1;!!VRv300:S2;\n"}};
  for (const std::string key : {"workspaceFolders", "rootUri", "rootPath", "nested", "none"}) {
    ModSession session(key, Json(), shop);
    EXPECT_EQ(key == "none" ? 0u : 1u, session.Warnings(session.quest_txt).size()) << key;
    EXPECT_TRUE(session.Warnings(session.root + "/src/shop.txt").empty()) << key;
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
#endif

}  // namespace
}  // namespace varnel
