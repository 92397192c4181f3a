/*
 * Drives GameLogWatcher over a real log in a temporary folder and checks the folder search beside
 * it. The watcher tests alternate changes to the file with looks, for each look depends on what
 * the one before left behind, and at the end compare all the lines logged, which shows that a
 * trouble met twice in a row is said once.
 */
#include "server/game/game_log_watcher.h"

#include <gtest/gtest.h>

#include "game_log_record.h"

#include "server/game/game_folder.h"

#ifndef _WIN32
#include <filesystem>
#include <fstream>

#include "temporary_folder.h"
#endif

namespace varnel {
namespace {

#ifndef _WIN32
void Append(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

std::vector<std::string> Errors(const std::vector<GameErrorRecord>& records) {
  std::vector<std::string> errors;
  for (const GameErrorRecord& record : records) errors.push_back(record.Error);
  return errors;
}

struct Watched {
  // log is built from folder, so folder must stand before it.
  TemporaryFolder folder{"varnel-game-log"};
  std::filesystem::path log = folder.root() / "Debug/Era/log.txt";
  std::vector<std::string> said;
  GameLogWatcher watcher{[this](const std::string& line) { said.push_back(line); }};
  Watched() {
    std::filesystem::create_directories(log.parent_path());
    watcher.Watch(log.string());
  }
};

TEST(GameLogWatcher, ReadsWhatTheGameAppendsAndWritesAnew) {
  Watched game;
  game.folder.Write("Debug/Era/log.txt", "Era log\r\n" + GameLogRecord("old", "q.erm:1:1"));
  EXPECT_TRUE(game.watcher.Look().empty()) << "what was there before the watch is old";
  Append(game.log, GameLogRecord("A", "q.erm:1:1"));
  // Only the beginning of B: the next look returns A alone and keeps this piece, which the rest
  // completes two looks later.
  Append(game.log, GameLogRecord("B", "q.erm:2:2").substr(0, 40));
  EXPECT_EQ(std::vector<std::string>{"A"}, Errors(game.watcher.Look()));
  EXPECT_TRUE(game.watcher.Look().empty());
  Append(game.log, GameLogRecord("B", "q.erm:2:2").substr(40));
  EXPECT_EQ(std::vector<std::string>{"B"}, Errors(game.watcher.Look()));
  // The game starts: a new, shorter log.
  game.folder.Write("Debug/Era/log.txt", "Era\r\n" + GameLogRecord("C", "q.erm:3:3"));
  EXPECT_EQ(std::vector<std::string>{"C"}, Errors(game.watcher.Look()));
  EXPECT_EQ(std::vector<std::string>{"watching the game's log " + game.log.string()}, game.said);
}

// Missing, no file, too large: the watch waits, says why once, and goes on
// when the log is back; each log that comes later is new from its start.
TEST(GameLogWatcher, WaitsQuietlyForALogItCannotRead) {
  Watched game;
  const std::string path = game.log.string();
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(game.watcher.Look().empty());
  game.folder.Write("Debug/Era/log.txt", GameLogRecord("A", "q.erm:1:1"));
  // The looks that found no file mark the watch as begun, so this first content is new and not
  // skipped as old.
  EXPECT_EQ(std::vector<std::string>{"A"}, Errors(game.watcher.Look()));

  // One byte over the limit; the size alone decides, so nothing of it is read.
  std::filesystem::resize_file(game.log, GameLogWatcher::kLargestLog + 1);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(game.watcher.Look().empty());
  game.folder.Write("Debug/Era/log.txt", GameLogRecord("B", "q.erm:1:1"));
  EXPECT_EQ(std::vector<std::string>{"B"}, Errors(game.watcher.Look()));

  std::filesystem::remove(game.log);
  // A folder in the log's place exists but is no regular file, which is a different trouble from a
  // missing log.
  std::filesystem::create_directory(game.log);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(game.watcher.Look().empty());
  std::filesystem::remove(game.log);
  game.folder.Write("Debug/Era/log.txt", GameLogRecord("C", "q.erm:1:1"));
  // This log is as long as B's, so its size tells nothing; the differing error letter in the first
  // bytes sends the reader to 0.
  EXPECT_EQ(std::vector<std::string>{"C"}, Errors(game.watcher.Look()));
  EXPECT_EQ((std::vector<std::string>{
                "watching the game's log " + path,
                "the game's log is not there (yet): " + path,
                "the game's log is over 100 MB, not read until the game starts it anew: " + path,
                "the game's log cannot be read, waiting: " + path + ": not a regular file",
            }),
            game.said);
}

TEST(GameFolder, IsTheSettingOrTheNearestFolderWithModsAndData) {
  TemporaryFolder folder("varnel-game-folder");
  const std::filesystem::path& root = folder.root();
  // mine holds Data but no Mods, so the search has to pass it and go on to game.
  for (const char* made : {"game/Mods/mine/src", "game/Data", "game/Mods/mine/Data"}) {
    std::filesystem::create_directories(root / made);
  }
  const std::string game = (root / "game").string();
  // Data alone is not the game, nor Mods alone; the workspace itself may be.
  EXPECT_EQ(game, FindGameFolder("", (root / "game/Mods/mine/src").string(), PathStyle::Posix));
  EXPECT_EQ(game, FindGameFolder("", game, PathStyle::Posix));
  // Holds as long as no folder above the temporary one has both Mods and Data.
  EXPECT_EQ("", FindGameFolder("", root.string(), PathStyle::Posix));
  EXPECT_EQ("/elsewhere", FindGameFolder("/elsewhere", game, PathStyle::Posix));
  EXPECT_EQ(game + "/Debug/Era/log.txt", GameLogPath(game, PathStyle::Posix));
  // The trailing backslash of the folder is not doubled.
  EXPECT_EQ("C:\\H3\\Debug\\Era\\log.txt", GameLogPath("C:\\H3\\", PathStyle::Windows));
}
#endif

}  // namespace
}  // namespace varnel
