/*
 * Builds a small mod in a temporary folder and places errors in it as the game would name them.
 * One pair has its compiled output on disk, the other has none, which gives the mapped and the
 * unmapped outcome. The last cases name outputs or places that lead to no script at all.
 */
#include "server/game/game_error_places.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <filesystem>

#include "files_only_platform.h"
#include "mod/mod_scripts.h"
#include "temporary_folder.h"
#include "test_text.h"
#endif

namespace varnel {
namespace {

#ifndef _WIN32
GameErrorRecord Record(std::string error, std::string script, GamePlace place) {
  return {std::move(error), {std::move(script), place}};
}

// The place the game names, in the script the pair's output came from; or
// the pair with the reason its output cannot be mapped; or nothing, said why.
TEST(GameErrorPlace, IsThePairsScriptPlace) {
  TemporaryFolder folder("varnel-game-error");
  std::filesystem::create_directories(folder.root() / "mod/src");
  std::filesystem::create_directories(folder.root() / "mod/Карта/src");
  folder.Write("mod/src/quest.txt", "GOLD = v100\r\n");
  folder.Write("mod/src/quest.erm", "~X = v5\n!!VR$GOLD$:S$X$;\n");
  folder.Write("mod/quest.erm", "!!VRv100:Sv5;\n");
  folder.Write("mod/Карта/src/map.txt", "");
  folder.Write("mod/Карта/src/map.erm", "!!VRv1:S1;\n");
  FilesOnlyPlatform platform;
  const std::string root = (folder.root() / "mod").string();
  const ModScripts mod = FindModScripts(root, PathStyle::Posix);
  GameOutputs outputs(mod, platform);

  // Column 11 of the output is where v5 begins, after the ten characters "!!VRv100:S".
  const GameErrorRecord found = Record(W("Ошибка"), "quest.erm", {1, 11});
  const GameErrorPlace placed = PlaceGameError(found.Location, outputs);
  EXPECT_EQ(root + "/src/quest.erm", placed.Script);
  EXPECT_EQ((ScriptPlace{20, 2, 13}), placed.Place) << "the $X$ that became v5";
  EXPECT_EQ("Ошибка (в игре, 12:34:56)", GameErrorMessage(found, "12:34:56", placed));

  // The game's path has a backslash and Windows-1251 letters, and must still find the folder of
  // the UTF-8 path.
  const GameErrorRecord unmapped = Record("E", W("Карта\\map.erm"), {1, 1});
  const GameErrorPlace stale = PlaceGameError(unmapped.Location, outputs);
  // No output was written for this pair, so the script is known but the place is not.
  EXPECT_EQ(root + "/Карта/src/map.erm", stale.Script);
  EXPECT_FALSE(stale.Place);
  EXPECT_EQ("E (в игре, 01:02:03)\nКарта\\map.erm:1:1: вывода нет: скомпилируйте пару",
            GameErrorMessage(unmapped, "01:02:03", stale));

  // An unknown name, a known name in the wrong folder, and a line past the end of the one-line
  // output: each leaves Script empty and gives its own reason.
  for (const auto& [script, place, why] : {
           std::tuple{"other.erm", GamePlace{1, 1}, "no pair of the workspace compiles to other.erm"},
           std::tuple{"lib\\quest.erm", GamePlace{1, 1}, "no pair of the workspace compiles to lib\\quest.erm"},
           std::tuple{"quest.erm", GamePlace{3, 1}, "/quest.erm has no place 3:1"},
       }) {
    const GameErrorPlace nowhere = PlaceGameError({script, place}, outputs);
    EXPECT_EQ("", nowhere.Script) << script;
    EXPECT_NE(std::string::npos, nowhere.Why.find(why)) << nowhere.Why;
  }
}
#endif

}  // namespace
}  // namespace varnel
