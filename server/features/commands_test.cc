/*
 * Runs the workspace commands through a session and checks both the reply and the
 * window/showMessage notification the user would see. Files live in the session's platform map, so
 * a compile can be followed from its input to the output it writes. The folder commands are given
 * paths that do not exist, which makes the message show which folder was chosen.
 */
#include "server/features/commands.h"

#include <gtest/gtest.h>

#include "server_session.h"

namespace varnel {
namespace {

TEST(LanguageServer, CompilesThePairAsTheEditorShowsIt) {
  Session session;
  session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  // The disk copy uses an undeclared name and could not compile, so success below proves that the
  // editor's text was taken.
  session.platform.files["/mod/src/quest.erm"] = "!!VR$NOPE$:S1;\r\n";
  session.Open(kErmUri, "!!VR$GOLD$:S1;\r\n");  // the fix, not saved
  EXPECT_EQ(Json(nullptr),
            session.Result("workspace/executeCommand", {{"command", "varnel.compile"}, {"arguments", {kTxtUri}}}));
  Json shown;
  // Keeps the last showMessage of the session, which is the one the command sent.
  for (const Json& message : session.sent) {
    if (message.value("method", "") == "window/showMessage") shown = message;
  }
  ASSERT_FALSE(shown.is_null());
  EXPECT_EQ(3, shown["params"]["type"]);
  EXPECT_EQ("/mod/quest.erm\nСкомпилирован текст из редактора, не сохранённый в файл: quest.erm",
            shown["params"]["message"]);
  // The map's key is the path as it was put together, with the ".." still in it, while the message
  // shows the same file as /mod/quest.erm.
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
  // The cases show the order of preference: rootUri alone, then workspaceFolders over rootUri,
  // then an argument over both. The last one also has %20 decoded to a space.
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
    // A missing folder is reported as a message of type 1, an error, and not as a failed request.
    EXPECT_EQ(1, shown["params"]["type"]) << c.shown;
    EXPECT_EQ(c.shown, shown["params"]["message"]);
  }
}

// varnel.whereFromGame takes the place and the folder, else the workspace's;
// where there is no place it tells the user and answers null.
TEST(LanguageServer, FindsThePlaceTheGameNames) {
  Session session(false);
  session.Request("initialize", {{"capabilities", Json::object()}, {"rootUri", "file:///no-such-game"}});
  // Without a place the request itself fails, with -32602, the JSON-RPC code for invalid params.
  EXPECT_EQ(-32602, session.Request("workspace/executeCommand", {{"command", "varnel.whereFromGame"},
                                                                 {"arguments", Json::array()}})["error"]["code"]);
  for (const auto& [arguments, shown] : std::vector<std::pair<Json, std::string>>{
           {{"quest.erm:1:1"}, "Папка не найдена: /no-such-game"},
           {{"quest.erm:1:1", "file:///other"}, "Папка не найдена: /other"},
       }) {
    EXPECT_EQ(Json(nullptr), session.Result("workspace/executeCommand",
                                            {{"command", "varnel.whereFromGame"}, {"arguments", arguments}}));
    // The session is shared by both cases and its messages pile up, so the newest one is compared.
    ASSERT_FALSE(session.Shown().empty());
    EXPECT_EQ(shown, session.Shown().back()["message"]);
  }
}

// A path from the disk reaches the editor's message as the terminal shows
// it: control characters as their pictures.
TEST(LanguageServer, ShowsPathsInMessagesAsTheTerminalDoes) {
  Session session;
  // The folder name holds the control characters 1B (escape) and 07 (bell), which the URI below
  // carries percent-encoded.
  session.platform.files["/mod\x1B]0;x\x07/src/quest.txt"] = "GOLD = v100\r\n";
  session.platform.files["/mod\x1B]0;x\x07/src/quest.erm"] = "!!VR$GOLD$:S1;\r\n";
  session.Result("workspace/executeCommand",
                 {{"command", "varnel.compile"}, {"arguments", {"file:///mod%1B%5D0%3Bx%07/src/quest.erm"}}});
  ASSERT_EQ(1u, session.Shown().size());
  // Each control character is shown as the one at 2400 hex plus its code: 1B becomes U+241B and 07
  // becomes U+2407, here as UTF-8 bytes. The rest of the path is unchanged.
  EXPECT_EQ("/mod\xE2\x90\x9B]0;x\xE2\x90\x87/quest.erm", session.Shown()[0]["message"]);
}

}  // namespace
}  // namespace varnel
