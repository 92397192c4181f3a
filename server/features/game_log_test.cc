/*
 * Runs a server on real files in a temporary game folder, appends records to the game's log as the
 * game would, and follows the script's published diagnostics. One session goes through the whole
 * life of an error: shown, kept over an edit, cleared by command, cleared by a compile, and
 * ignored once the setting points to another game. The steps build on each other, so their order
 * matters.
 */
#include "server/features/game_log.h"

#include <gtest/gtest.h>

#include "game_log_record.h"

#include "server_session.h"

#ifndef _WIN32
#include <fstream>
#include <regex>
#endif

namespace varnel {
namespace {

#ifndef _WIN32
// A mod in a game's folder (Mods, Data), its pair compiled, the script open
// with an unsaved error of its own.
struct GameSession : BasicSession<FilesOnlyPlatform> {
  TemporaryFolder folder{"varnel-game-log"};
  std::string script;

  // The folders and files are made before initialize is sent, since the server looks for the pair
  // and the game's log from the workspace folder it is given there.
  GameSession() : BasicSession(false) {
    for (const char* made : {"game/Mods/m/src", "game/Data", "game/Debug/Era", "other/Debug/Era"}) {
      std::filesystem::create_directories(folder.root() / made);
    }
    folder.Write("game/Mods/m/src/quest.txt", "GOLD = v100\r\n");
    folder.Write("game/Mods/m/src/quest.erm", "!!VR$GOLD$:S1;\r\n");
    folder.Write("game/Mods/m/quest.erm", "!!VRv100:S1;\r\n");
    // This record is there before the watch begins, so it must not be shown.
    folder.Write("game/Debug/Era/log.txt", "Era\r\n" + GameLogRecord("old", "quest.erm:1:5"));
    const std::string root = "file://" + (folder.root() / "game/Mods/m").string();
    script = root + "/src/quest.erm";
    const Json answer = Result("initialize", {{"capabilities", Json::object()},
                                              {"workspaceFolders", {{{"uri", root}, {"name", "m"}}}},
                                              {"initializationOptions", Json::object()}});
    // EXPECT and not ASSERT: the fatal form returns from the function, which a constructor doesn't
    // allow.
    EXPECT_NE(answer["capabilities"]["executeCommandProvider"]["commands"].dump().find("varnel.clearGameErrors"),
              std::string::npos);
    Open(script, "!!VR$GOLD$:S1;\r\n!!VR$NOPE$:S1;\r\n");
  }
  // Appends, because only what was added since the last look counts, then makes the server look at
  // once so that the test has nothing to wait for.
  void GameWrites(const std::string& log_file, const std::string& bytes) {
    std::ofstream(folder.root() / log_file, std::ios::binary | std::ios::app) << bytes;
    server.LookAtGameLog();
  }
  // The script's diagnostics as "source line:character message".
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (const Json& d : Diagnostics(script)) {
      // The time of day in a game error's message is masked, so the expected texts hold whenever
      // the test runs.
      shown.push_back(d.value("source", "") + " " + std::to_string(d["range"]["start"]["line"].get<int>()) + ":" +
                      std::to_string(d["range"]["start"]["character"].get<int>()) + " " +
                      std::regex_replace(d.value("message", ""), std::regex(R"(\d\d:\d\d:\d\d)"), "hh:mm:ss"));
    }
    return shown;
  }
};

const std::string kOwn = "Varnel 1:4 Переменной $NOPE$ не существует!";

// Each error the game writes after the watch began joins the script's own
// diagnostics until a compile of the pair or the clear command; the
// setting moves the watch to another game's log.
TEST(GameLog, ShowsTheGamesErrorsWithTheFilesOwnUntilCompiledOrCleared) {
  GameSession session;
  ASSERT_TRUE(session.server.WatchesGameLog());
  // The "old" record was left out: only the file's own error is shown.
  EXPECT_EQ(std::vector<std::string>{kOwn}, session.Shown());
  const std::string game_error = W("Неверный индекс");
  // Two records in one look: the first belongs to the pair, the second names a script found in no
  // pair and must end up in the server's log, not among the diagnostics.
  session.GameWrites("game/Debug/Era/log.txt",
                     GameLogRecord(game_error, "quest.erm:1:5") + GameLogRecord("x", "none.erm:1:1"));
  // The log counts lines and columns from 1 and the editor from 0, so 1:5 becomes 0:4.
  EXPECT_EQ((std::vector<std::string>{kOwn, "игра 0:4 Неверный индекс (в игре, hh:mm:ss)"}), session.Shown());
  EXPECT_NE(std::find_if(
                session.log.begin(), session.log.end(),
                [](const std::string& line) { return line.find("none.erm:1:1 is in no pair") != std::string::npos; }),
            session.log.end());
  // The edit ends the file's own error; the game's stays.
  session.Replace(session.script, "!!VR$GOLD$:S1;\r\n");
  EXPECT_EQ(std::vector<std::string>{"игра 0:4 Неверный индекс (в игре, hh:mm:ss)"}, session.Shown());
  session.Result("workspace/executeCommand", {{"command", "varnel.clearGameErrors"}});
  EXPECT_TRUE(session.Shown().empty());

  // The same record as before: clearing forgets the error but doesn't silence it when the game
  // reports it again. It also gives the compile below something to remove.
  session.GameWrites("game/Debug/Era/log.txt", GameLogRecord(game_error, "quest.erm:1:5"));
  EXPECT_EQ(1u, session.Shown().size());
  session.Result("workspace/executeCommand", {{"command", "varnel.compile"}, {"arguments", {session.script}}});
  EXPECT_TRUE(session.Shown().empty()) << "compiled again";

  const std::string other = (session.folder.root() / "other").string();
  // The folder "other" has no log.txt yet; the first write creates it, and that record must count
  // as new.
  session.Notify("workspace/didChangeConfiguration", {{"settings", {{"varnel", {{"gameFolder", other}}}}}});
  session.GameWrites("game/Debug/Era/log.txt", GameLogRecord("E1", "quest.erm:1:5"));
  session.GameWrites("other/Debug/Era/log.txt", GameLogRecord("E2", "quest.erm:1:1"));
  // E1 went to the log no longer watched; E2, at 1:1, is shown at 0:0.
  EXPECT_EQ(std::vector<std::string>{"игра 0:0 E2 (в игре, hh:mm:ss)"}, session.Shown());
}
#endif

}  // namespace
}  // namespace varnel
