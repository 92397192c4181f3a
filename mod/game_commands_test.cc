// Varnel_Mod where and names over real folders, in-process: from the places
// the game names back to the sources.
#include "mod/game_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mod/game_outputs.h"
#include "mod_tool_run.h"
#include "temporary_folder.h"
#include "test_text.h"

namespace varnel {
namespace {

// The last two colons split the text, so a:b.erm:2:3 keeps a colon in its script name, while
// quest.erm:1:2: fails because nothing follows the last one. The ten digits of 9999999999 are one
// more than the reader takes.
TEST(GameLocation, ReadAsTheGamePrintsIt) {
  struct Case {
    std::string text;
    std::string script;  // "" for none
    std::int32_t line = 0, pos = 0;
  };
  const std::vector<Case> cases = {
      {"quest.erm:120:7", "quest.erm", 120, 7},
      {"lib\\quest.erm:1:1", "lib\\quest.erm", 1, 1},
      {"   Location: Моя карта\\quest.erm:12:30\r\n", "Моя карта\\quest.erm", 12, 30},
      {"a:b.erm:2:3", "a:b.erm", 2, 3},
      {"quest.erm:0:1", ""},
      {"quest.erm:1:0", ""},
      {"quest.erm:12", ""},
      {"quest.erm:x:1", ""},
      {"quest.erm:1:2:", ""},
      {":1:2", ""},
      {"quest.erm:1:-2", ""},
      {"quest.erm:9999999999:1", ""},
  };
  for (const Case& c : cases) {
    const std::optional<GameLocation> location = ReadGameLocation(c.text);
    if (c.script.empty()) {
      EXPECT_FALSE(location) << c.text;
      continue;
    }
    // ASSERT and not EXPECT, since the lines below dereference the optional.
    ASSERT_TRUE(location) << c.text;
    EXPECT_EQ(c.script, location->Script);
    EXPECT_EQ(c.line, location->Place.Line);
    EXPECT_EQ(c.pos, location->Place.Pos);
  }
}

// A game folder: a pair for Data\s, one for Data\s\lib with the same name,
// and one whose output is stale.
class FromTheGame : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so each starts with a fresh build. The ~X line
  // of quest.erm leaves no output line and the two lines between backticks come out as one, so
  // output and script lines differ in number.
  FromTheGame() {
    Put("Data/s/src/quest.txt", "GOLD = v100\r\nARMY[3] = v200\r\n(HERO) = 'Сэр'\r\n");
    Put("Data/s/src/quest.erm", "~X = v5\n!!VR$GOLD$:S$X$;\n`!!VR$ARMY[2]$:S1;\r\n!!IF:M^(HERO)^;`\n");
    Put("Data/s/lib/src/quest.txt", "HP = w1\r\n");
    Put("Data/s/lib/src/quest.erm", "\n\n!!VR$HP$:S0;\n");
    Put("Data/s/src/old.txt", "A = v7\r\n");
    Put("Data/s/src/old.erm", "!!VR$A$:S1;\n");
    // The build has to come before old.txt is rewritten: old.erm then holds v7 while its source
    // says v8, which makes it stale.
    EXPECT_EQ(0, Tool({"build", "Data"}).status);
    Put("Data/s/src/old.txt", "A = v8\r\n");  // changed since
  }

  // create_directories accepts folders that exist already, so files can be put side by side and
  // one path can be written twice.
  void Put(const std::string& path, std::string_view text) {
    std::filesystem::create_directories((folder_.root() / path).parent_path());
    folder_.Write(path, W(text));
  }

  ToolRun Tool(const std::vector<std::string>& arguments) { return RunModToolIn(folder_.root(), arguments); }

  TemporaryFolder folder_{"varnel-game"};
};

TEST_F(FromTheGame, WhereFindsTheSourcePlace) {
  // The outputs: "!!VRv100:Sv5;\n!!VRv202:S1;\r!!IF:M^Сэр^;\n" and "\n\n!!VRw1:S0;\n".
  struct Case {
    std::string place;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"quest.erm:1:1", "Data/s/src/quest.erm:2:1: !!VR$GOLD$:S$X$;\n"},
      {"quest.erm:1:7", "Data/s/src/quest.erm:2:5: !!VR$GOLD$:S$X$;\n"},
      {"quest.erm:1:12", "Data/s/src/quest.erm:2:13: !!VR$GOLD$:S$X$;\n"},
      // The CR that compaction left is a byte of output line 2.
      {"quest.erm:2:13", "Data/s/src/quest.erm:3:19: `!!VR$ARMY[2]$:S1;\n"},
      {"quest.erm:2:20", "Data/s/src/quest.erm:4:7: !!IF:M^(HERO)^;`\n"},
      {"quest.erm:2:21", "Data/s/src/quest.erm:4:8: !!IF:M^(HERO)^;`\n"},
      {"  Location: quest.erm:2:6\r\n", "Data/s/src/quest.erm:3:6: `!!VR$ARMY[2]$:S1;\n"},
      {"lib\\quest.erm:3:5", "Data/s/lib/src/quest.erm:3:5: !!VR$HP$:S0;\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Tool({"where", c.place, "Data"});
    EXPECT_EQ(0, run.status) << c.place << run.err;
    EXPECT_EQ(c.out, run.out) << c.place;
  }
}

// The fixture built Data alone, so the pairs under Maps have sources and no output. A bare
// quest.erm fits both map folders and is refused as ambiguous, while B\quest.erm picks one pair
// and then fails for its missing output.
TEST_F(FromTheGame, WhereSaysWhyThereIsNoPlace) {
  Put("Maps/A/src/quest.txt", "X = v1\r\n");
  Put("Maps/A/src/quest.erm", "!!VR$X$:S1;\n");
  Put("Maps/B/src/quest.txt", "X = v1\r\n");
  Put("Maps/B/src/quest.erm", "!!VR$X$:S1;\n");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"where", "old.erm:1:1", "Data"}, 1, "Data/s/old.erm: вывод старше исходников: перекомпилируйте\n"},
      {{"where", "quest.erm:3:1", "Data"}, 1, "Data/s/quest.erm: в строке 3 нет позиции 1, байт в ней: 0\n"},
      {{"where", "quest.erm:4:1", "Data"}, 1, "Data/s/quest.erm: нет строки 4, строк в файле: 3\n"},
      {{"where", "quest.erm:1:15", "Data"}, 1, "Data/s/quest.erm: в строке 1 нет позиции 15, байт в ней: 14\n"},
      {{"where", "hero.erm:1:1", "Data"}, 1, "Ни одна пара не собирается в hero.erm\n"},
      {{"where", "lib_end\\quest.erm:1:1", "Data"}, 1, "Ни одна пара не собирается в lib_end\\quest.erm\n"},
      {{"where", "quest.erm:1:1", "Maps"},
       1,
       "quest.erm собирается из нескольких пар: Maps/A/quest.erm, Maps/B/quest.erm; назовите папку одной из них\n"},
      {{"where", "B\\quest.erm:1:1", "Maps"}, 1, "Maps/B/quest.erm: вывода нет: скомпилируйте пару\n"},
      {{"where", "quest.erm", "Data"},
       2,
       "Varnel_Mod: место не понято: quest.erm. Нужно так, как его называет игра: quest.erm:120:7\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Tool(c.arguments);
    EXPECT_EQ(c.status, run.status) << c.arguments[1];
    EXPECT_EQ(c.err, run.err) << c.arguments[1];
    EXPECT_EQ("", run.out) << c.arguments[1];
  }
  // A command without its argument ends with the same status as a place that is not understood.
  EXPECT_EQ(2, Tool({"where"}).status);
  EXPECT_EQ(2, Tool({"names"}).status);
}

TEST_F(FromTheGame, NamesInTheGamesDumps) {
  // ARMY[3] starts at v200, so v201 is ARMY[1]. Longer words such as vv100 or v100a must stay
  // bare, and so must z100, which no name claims. CRLF comes out as LF, and the last line, which
  // has no end, gets one.
  Put("dump.txt",
      "v100 = 5\r\nv201 = 0\r\nv5 = 1\r\nw1: 3  z100 v8\r\nvv100 v1000 ev100 v100a v-1\r\n"
      "!!VRv100:S5 in quest.erm on line 1 at pos 5\r\n"
      "!!VRw1:S0 in lib\\quest.erm on line 3 at pos 1 !!\r\n"
      "!!VRv7:S1 in old.erm on line 1 at pos 1\r\n"
      "!!VRv7:S1 in hero.erm on line 1 at pos 1\r\n"
      "!!IF in quest.erm on line 1 at pos 99\r\n"
      ">> ErmEngine: ReportErmError\r\n   Error: x\r\n   Location: quest.erm:2:13\r\n"
      "   Context: Location: quest.erm:1:1\r\n"
      "last");
  const ToolRun run = Tool({"names", "dump.txt", "Data"});
  // A place that cannot be mapped does not fail the command: the reason stands in brackets after
  // it, or nothing where no pair has that output.
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(
      "v100 (GOLD, quest.txt) = 5\n"
      "v201 (ARMY[1], quest.txt) = 0\n"
      "v5 (X, quest.erm) = 1\n"
      "w1 (HP, quest.txt): 3  z100 v8 (A, old.txt)\n"
      "vv100 v1000 ev100 v100a v-1\n"
      "!!VRv100 (GOLD, quest.txt):S5 in quest.erm on line 1 at pos 5 (Data/s/src/quest.erm:2:5)\n"
      "!!VRw1 (HP, quest.txt):S0 in lib\\quest.erm on line 3 at pos 1 (Data/s/lib/src/quest.erm:3:1) !!\n"
      // The ledger is of the sources as they are now: old.txt has moved A to v8.
      "!!VRv7:S1 in old.erm on line 1 at pos 1 (Data/s/old.erm: вывод старше исходников: перекомпилируйте)\n"
      "!!VRv7:S1 in hero.erm on line 1 at pos 1\n"
      "!!IF in quest.erm on line 1 at pos 99 (Data/s/quest.erm: в строке 1 нет позиции 99, байт в ней: 14)\n"
      // A record of the game's log: its Location line alone.
      ">> ErmEngine: ReportErmError\n   Error: x\n   Location: quest.erm:2:13 (Data/s/src/quest.erm:3:19)\n"
      "   Context: Location: quest.erm:1:1\n"
      "last\n",
      run.out);
  EXPECT_EQ(W("v100 = 5\r\n"), folder_.Read("dump.txt").substr(0, 10));  // untouched
  const ToolRun missing = Tool({"names", "nowhere.txt", "Data"});
  EXPECT_EQ(2, missing.status);
  EXPECT_EQ("Не удалось прочитать файл nowhere.txt\n", missing.err);
}

}  // namespace
}  // namespace varnel
