/*
 * Runs GameErrors on real files in a temporary folder: a mod's sources, their compiled output and
 * the game's log. One test looks once so that the log's present content counts as old, appends
 * records, and follows the diagnostics until they are forgotten; the other has no game to find.
 * Both gather the server's log lines in a vector, and a fixed clock keeps the message texts exact.
 */
#include "server/game/game_errors.h"

#include <gtest/gtest.h>

#include "game_log_record.h"

#ifndef _WIN32
#include <filesystem>
#include <fstream>

#include "files_only_platform.h"
#include "server/workspace/file_uri.h"
#include "temporary_folder.h"
#include "test_text.h"
#endif

namespace varnel {
namespace {

#ifndef _WIN32
// A game folder found above the mod's sources, a pair compiled into it, and
// the records the game appends after the watch began.
TEST(GameErrors, AreDiagnosticsOnTheScriptUntilForgotten) {
  TemporaryFolder folder("varnel-game-errors");
  const std::filesystem::path& root = folder.root();
  std::filesystem::create_directories(root / "Data");
  std::filesystem::create_directories(root / "Debug/Era");
  std::filesystem::create_directories(root / "Mods/m/src");
  // The macro makes source and output differ in length, $GOLD$ against v100, so a place in the
  // output must be traced back to the source.
  folder.Write("Mods/m/src/quest.txt", "GOLD = v100\r\n");
  folder.Write("Mods/m/src/quest.erm", W("; Сэр\r\n!!VR$GOLD$:S1;\r\n"));
  folder.Write("Mods/m/quest.erm", W("; Сэр\r\n!!VRv100:S1;\r\n"));
  folder.Write("Debug/Era/log.txt", GameLogRecord("old", "quest.erm:2:5"));
  std::vector<std::string> said;
  GameErrors errors([&](const std::string& line) { said.push_back(line); }, [] { return std::string("21:14:05"); });
  // The empty setting makes the search climb from Mods/m/src to the root, which holds Mods and
  // Data.
  errors.Configure("", {(root / "Mods/m/src").string()}, PathStyle::Posix);
  FilesOnlyPlatform platform;
  // This look must come before the append: the first one only notes how far the log reaches, and
  // would skip the new records too.
  EXPECT_TRUE(errors.Look(platform, PositionEncoding::Utf16).empty()) << "the record from before";

  // Places 2:5 and 2:6 of the output are the v and the 1 of v100, so three of the four records are
  // one error.
  std::ofstream(root / "Debug/Era/log.txt", std::ios::binary | std::ios::app)
      << GameLogRecord(W("Неверный индекс"), "quest.erm:2:5") << GameLogRecord("elsewhere", "other.erm:1:1")
      << GameLogRecord(W("Неверный индекс"), "quest.erm:2:6") << GameLogRecord(W("Неверный индекс"), "quest.erm:2:5");
  const std::string uri = FileUriOf((root / "Mods/m/src/quest.erm").string(), PathStyle::Posix);
  EXPECT_EQ(std::vector<std::string>{uri}, errors.Look(platform, PositionEncoding::Utf16));
  // Both places are $GOLD$: one diagnostic, from it to the end of its line.
  const auto shown = [&] {
    std::vector<std::string> all;
    for (const GameDiagnostic& d : errors.Diagnostics(uri)) {
      all.push_back(std::to_string(d.At.Start.Line) + ":" + std::to_string(d.At.Start.Character) + "-" +
                    std::to_string(d.At.End.Line) + ":" + std::to_string(d.At.End.Character) + " " + d.Message);
    }
    return all;
  };
  // Place 2:5 counts from one and the range from zero: 1:4 follows !!VR, and 1:14 is the end of
  // !!VR$GOLD$:S1; without its CR LF.
  EXPECT_EQ(std::vector<std::string>{"1:4-1:14 Неверный индекс (в игре, 21:14:05)"}, shown());
  EXPECT_NE(std::find_if(said.begin(), said.end(),
                         [](const std::string& line) {
                           return line.find("other.erm:1:1 is in no pair of the workspace") != std::string::npos;
                         }),
            said.end());

  EXPECT_TRUE(errors.Forget(uri));
  EXPECT_FALSE(errors.Forget(uri));
  EXPECT_TRUE(shown().empty());

  // An output older than its sources: the error at the script's start, saying so.
  folder.Write("Mods/m/src/quest.txt", "GOLD = v101\r\n");
  // quest.erm still holds v100 while the source now gives v101, so the place is not traced and the
  // range falls back to 0:0.
  std::ofstream(root / "Debug/Era/log.txt", std::ios::binary | std::ios::app) << GameLogRecord("E", "quest.erm:2:5");
  EXPECT_EQ(std::vector<std::string>{uri}, errors.Look(platform, PositionEncoding::Utf16));
  EXPECT_EQ(std::vector<std::string>{"0:0-0:0 E (в игре, 21:14:05)\nquest.erm:2:5: вывод старше исходников: "
                                     "перекомпилируйте"},
            shown());
  EXPECT_EQ(std::vector<std::string>{uri}, errors.ForgetAll());
  EXPECT_TRUE(errors.ForgetAll().empty());
}

// No game above the workspace and none set: said once, nothing watched.
TEST(GameErrors, SayOnceThatThereIsNoGame) {
  TemporaryFolder folder("varnel-no-game");
  std::vector<std::string> said;
  GameErrors errors([&](const std::string& line) { said.push_back(line); }, [] { return std::string(); });
  // The second call with the same folders must add no second line.
  for (int i = 0; i < 2; ++i) errors.Configure("", {folder.root().string()}, PathStyle::Posix);
  EXPECT_FALSE(errors.Watching());
  EXPECT_EQ((std::vector<std::string>{"no game folder: the setting gameFolder is empty, and no folder above the "
                                      "workspace holds Mods and Data"}),
            said);
}
#endif

}  // namespace
}  // namespace varnel
