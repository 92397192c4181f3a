// The mod tool over real folders, in-process: what it prints, what it
// writes, and its status.
#include "mod/mod_tool.h"
#include "mod/mod_scripts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mod_tool_run.h"
#include "temporary_folder.h"
#include "test_text.h"

namespace varnel {
namespace {

class ModTool : public ::testing::Test {
 protected:
  ModTool() {
    // QUEST_STAGE is v101 here and v401 in events.txt, while GOLD shares v100 with HP and with the
    // raw v100 of events.erm. The warnings expected below come from these conflicts.
    Put("mod/src/quest.txt", "GOLD = v100\r\nQUEST_STAGE = v101\r\n");
    Put("mod/src/quest.erm", "!?FU1;\n!!VR$GOLD$:S5;\n");
    Put("mod/src/hero.txt", ";\r\nHP = v100\r\n");
    // $MISSING$ is declared nowhere, so this pair fails until a test puts another hero.erm over
    // it.
    Put("mod/src/hero.erm", "!!VR$HP$:S1;\n!!VR$MISSING$:S1;\n");
    Put("mod/src/deep/er/events.txt", "QUEST_STAGE = v401\r\n");
    Put("mod/src/deep/er/events.erm", "!!VR$QUEST_STAGE$:S1; !!VRv100:S0;\n");
    Put("mod/old.erm", "; v7 in a remark\n!!VRv7:S1;\n");
    // The files under .git and node_modules must stay unseen: the pair x and the script y would
    // change the counts, and their registers would add rows to the table.
    Put("mod/src/.git/x.erm", "!!VRv100:S1;\n");
    Put("mod/src/.git/x.txt", "X = v1\r\n");
    Put("mod/src/node_modules/y.erm", "!!VRv100:S1;\n");
  }

  void Put(const std::string& path, std::string_view text) {
    // The parent folders are made first, so a test can name a path in a folder that does not exist
    // yet.
    std::filesystem::create_directories((folder_.root() / path).parent_path());
    folder_.Write(path, W(text));
  }

  // Started in the temporary folder, as a modder starts it above the mod.
  ToolRun Tool(const std::vector<std::string>& arguments) { return RunModToolIn(folder_.root(), arguments); }

  // Built before the constructor's body runs, which already writes the files into it.
  TemporaryFolder folder_{"varnel-mod"};
};

TEST_F(ModTool, ChecksEveryPairAndTheLedger) {
  const ToolRun run = Tool({"check", "mod"});
  EXPECT_EQ(1, run.status);
  // A warning stands at the declaration. The raw v100 of events.erm gets no line of its own and is
  // named in the warnings for HP and GOLD. Column 5 of the error is the first $ of $MISSING$,
  // after the four bytes "!!VR".
  EXPECT_EQ(
      "mod/src/hero.txt:2:1: предупреждение: v100 также занят: GOLD в mod/src/quest.txt, строка 1; v100 также занят: "
      "напрямую в mod/src/deep/er/events.erm, строка 1\n"
      "mod/src/hero.erm:2:5: ошибка: | Ошибка в *.ERM файле | Переменной $MISSING$ не существует!\n"
      "mod/src/quest.txt:1:1: предупреждение: v100 также занят: HP в mod/src/hero.txt, строка 2; v100 также занят: "
      "напрямую в mod/src/deep/er/events.erm, строка 1\n"
      "mod/src/quest.txt:2:1: предупреждение: Имя QUEST_STAGE в mod/src/deep/er/events.txt, строка 1 стоит на другом "
      "регистре: v401\n"
      "mod/src/deep/er/events.txt:1:1: предупреждение: Имя QUEST_STAGE в mod/src/quest.txt, строка 2 стоит на другом "
      "регистре: v101\n"
      "3 пары и сценариев без пары: 1; ошибок: 1, предупреждений: 4\n",
      run.out);
  // Findings are the tool's result and go to the output stream, even when the status is 1.
  EXPECT_EQ("", run.err);
}

TEST_F(ModTool, StatusOfACheck) {
  Put("mod/src/hero.erm", "!!VR$HP$:S1;\n");
  EXPECT_EQ(0, Tool({"check", "mod"}).status);  // warnings alone
  EXPECT_EQ(1, Tool({"check", "--strict", "mod"}).status);
  // Only the scripts under the given folder are compared, so the clashes of events with quest and
  // hero vanish, and even --strict finds nothing below.
  EXPECT_EQ(0, Tool({"check", "mod/src/deep"}).status);
  const ToolRun clean = Tool({"check", "--strict", "mod/src/deep"});
  EXPECT_EQ(0, clean.status);
  EXPECT_EQ("1 пара; ошибок: 0, предупреждений: 0\n", clean.out);
}

// Each pair compiled as the compiler started in its folder would: the
// output in the parent folder, none for the failed pair.
TEST_F(ModTool, BuildsEveryPairBesideItsFolder) {
  // One failed pair makes the status 1 but does not stop the others: quest and events are still
  // built.
  const ToolRun first = Tool({"build", "mod"});
  EXPECT_EQ(1, first.status);
  EXPECT_EQ(
      "mod/src/hero.erm:2:1: ошибка: | Ошибка в *.ERM файле | Переменной $MISSING$ не существует! Ошибка в строке №2\n"
      "3 пары: 2 собрано, 1 с ошибкой, 0 без изменений\n",
      first.out);
  // The output goes one folder up from the pair, src/quest to mod/quest.erm, with $GOLD$ replaced
  // by v100 and the rest of the text kept.
  EXPECT_EQ(W("!?FU1;\n!!VRv100:S5;\n"), folder_.Read("mod/quest.erm"));
  EXPECT_EQ(W("!!VRv401:S1; !!VRv100:S0;\n"), folder_.Read("mod/src/deep/events.erm"));
  EXPECT_FALSE(folder_.Exists("mod/hero.erm"));

  // The outputs are newer than their pairs now; quest.erm in mod is the
  // output of a pair, not a script of its own.
  const ToolRun again = Tool({"build", "mod"});
  EXPECT_EQ(
      "mod/src/hero.erm:2:1: ошибка: | Ошибка в *.ERM файле | Переменной $MISSING$ не существует! Ошибка в "
      "строке №2\n3 пары: 0 собрано, 1 с ошибкой, 2 без изменений\n",
      again.out);
  // --all builds the two unchanged pairs again. The cut is measured in the text of the run before,
  // which works because both runs begin with the same error line.
  EXPECT_EQ("3 пары: 2 собрано, 1 с ошибкой, 0 без изменений\n",
            Tool({"build", "--all", "mod"}).out.substr(again.out.find('\n') + 1));
  // The failing hero pair lies outside this folder, so it does not affect the status.
  EXPECT_EQ(0, Tool({"build", "mod/src/deep"}).status);
}

TEST_F(ModTool, FailsAsTheCompilerDoes) {
  Put("mod/src/empty.txt", "");
  Put("mod/src/empty.erm", "!!VRv1:S1;\n");
  // The output of src/quest lands here, above the folder the build is given.
  Put("mod/quest.erm", "old");
  const bool protectable = geteuid() != 0;  // root replaces a write-protected output, as a redirection does
  chmod((folder_.root() / "mod/quest.erm").c_str(), 0444);
  const ToolRun run = Tool({"build", "mod/src"});
  EXPECT_EQ(1, run.status);
  // Searched for, not compared whole, because the run reports on the other pairs as well.
  EXPECT_NE(std::string::npos, run.out.find("mod/src/empty.erm: ошибка: Указанный файл пуст!\n")) << run.out;
  if (protectable) {
    EXPECT_NE(std::string::npos,
              run.out.find("mod/src/quest.erm: ошибка: Не могу создать выходной ЕРМ файл скрипта!\n"))
        << run.out;
    // A failed write must leave the earlier output as it was.
    EXPECT_EQ("old", folder_.Read("mod/quest.erm"));
  }
}

TEST_F(ModTool, RegistersAsATable) {
  Put("mod/src/hero.erm", "!!VR$HP$:S1;\n");
  // ARMY[3] = v20 takes three registers, v20 to v22, and must become one row. The last name holds
  // a comma and quotes, which the text table prints as they are.
  Put("mod/src/quest.txt", "GOLD = v100\r\nARMY[3] = v20\r\nNAME, \"A\" = z1\r\n");
  const ToolRun text = Tool({"registers", "mod"});
  EXPECT_EQ(0, text.status);
  // Rows go by kind and then by number, not by spelling, so v7 comes before v20 and v100. Each of
  // the three users of v100 has its own row that lists the other two.
  EXPECT_EQ(
      "Регистр  Имя          Где                           Также занят\n"
      "v7       (напрямую)   mod/old.erm:2\n"
      "v20–v22  ARMY         mod/src/quest.txt:2\n"
      "v100     HP           mod/src/hero.txt:2            GOLD в mod/src/quest.txt, строка 1; напрямую в "
      "mod/src/deep/er/events.erm, строка 1\n"
      "v100     GOLD         mod/src/quest.txt:1           HP в mod/src/hero.txt, строка 2; напрямую в "
      "mod/src/deep/er/events.erm, строка 1\n"
      "v100     (напрямую)   mod/src/deep/er/events.erm:1  HP в mod/src/hero.txt, строка 2; GOLD в mod/src/quest.txt, "
      "строка 1\n"
      "v401     QUEST_STAGE  mod/src/deep/er/events.txt:1\n"
      "z1       NAME, \"A\"    mod/src/quest.txt:3\n",
      text.out);
  // With deep alone, v100 has no other user, so the last field is empty but its comma stays.
  const ToolRun csv = Tool({"registers", "--format", "csv", "mod/src/deep"});
  EXPECT_EQ(
      "Регистр,Имя,Где,Также занят\nv100,(напрямую),mod/src/deep/er/events.erm:1,\n"
      "v401,QUEST_STAGE,mod/src/deep/er/events.txt:1,\n",
      csv.out);
  // A bare | would split the Markdown cell in two, so the name must come out as A\|B.
  Put("mod/src/deep/er/events.txt", "A|B = v1\r\n");
  Put("mod/src/deep/er/events.erm", "!!VR$A|B$:S1;\n");
  EXPECT_EQ(
      "| Регистр | Имя | Где | Также занят |\n|---|---|---|---|\n| v1 | A\\|B | mod/src/deep/er/events.txt:1 |  |\n",
      Tool({"registers", "--format", "markdown", "mod/src/deep"}).out);
  // The quotes belong to the name here. CSV doubles each of them and wraps the field in one more
  // pair, which gives three at either end.
  Put("mod/src/deep/er/events.txt", "\"A,B\" = v1\r\n");
  Put("mod/src/deep/er/events.erm", "!!VR$\"A,B\"$:S1;\n");
  EXPECT_EQ("Регистр,Имя,Где,Также занят\nv1,\"\"\"A,B\"\"\",mod/src/deep/er/events.txt:1,\n",
            Tool({"registers", "--format", "csv", "mod/src/deep"}).out);
}

// Which .erm files are pairs, which plain scripts and which outputs, and
// where the walk gives up.
TEST_F(ModTool, FindsPairsPlainScriptsAndOutputs) {
  Put("mod/quest.erm", "!!VRv100:S5;\n");         // the output of src/quest
  Put("mod/src/deep/quest.erm", "!!VRv1:S1;\n");  // a plain script, not the output of src/quest
  Put("mod/src/lone.txt", "X = v1\r\n");          // declarations without a script
  // Lists what the walk finds, one script a line with its path below the temporary folder, and
  // "cut" when the limit of entries stopped it.
  const auto found = [&](std::size_t most) {
    std::string out;
    const ModScripts scripts = FindModScripts((folder_.root() / "mod").string(), PathStyle::Posix, most);
    for (const ModScript& script : scripts.Scripts) {
      out += script.Folder.substr(folder_.root().string().size() + 1) + "/" + script.Name +
             (script.Pair ? " pair\n" : "\n");
    }
    return out + (scripts.Cut ? "cut\n" : "");
  };
  // The scripts of a folder come before those of its subfolders. mod/quest is left out as an
  // output, and lone as it has no script; deep/quest stays because deep/er holds no quest pair.
  EXPECT_EQ("mod/old\nmod/src/hero pair\nmod/src/quest pair\nmod/src/deep/quest\nmod/src/deep/er/events pair\n",
            found(kMostFiles));
  // mod holds 3 entries, mod/src 8, mod/src/deep 2: the walk stops before
  // mod/src/deep and keeps what it found.
  EXPECT_EQ("mod/old\nmod/src/hero pair\nmod/src/quest pair\ncut\n", found(11));
}

TEST_F(ModTool, CommandLineAndFolderMistakesAreStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  // An empty err marks a command line that must be accepted. node_modules holds y.erm without a
  // y.txt, which shows that a plain script alone does not make a folder usable.
  const std::vector<Case> cases = {
      {{"check", "mod/nowhere"}, "Папка не найдена: mod/nowhere\n"},
      {{"build", "mod/src/.git/.."}, ""},  // has pairs: not a mistake
      {{"check", "mod/src/node_modules"},
       "В папке mod/src/node_modules нет ни одной пары: файла .erm, рядом с которым лежит .txt с тем же именем.\n"},
      {{"compile"}, "Varnel_Mod: непонятный аргумент compile. Справка: Varnel_Mod --help\n"},
      {{"check", "--all"}, "Varnel_Mod: непонятный аргумент --all. Справка: Varnel_Mod --help\n"},
      {{"registers", "--format", "xml"}, "Varnel_Mod: непонятный аргумент xml. Справка: Varnel_Mod --help\n"},
      {{"check", "mod", "mod"}, "Varnel_Mod: непонятный аргумент mod. Справка: Varnel_Mod --help\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Tool(c.arguments);
    if (c.err.empty()) {
      // The build may still fail on the hero pair with status 1; only status 2 is ruled out.
      EXPECT_NE(2, run.status) << c.arguments[0];
      continue;
    }
    EXPECT_EQ(2, run.status) << c.arguments[0];
    EXPECT_EQ(c.err, run.err) << c.arguments[0];
    EXPECT_EQ("", run.out) << c.arguments[0];
  }
  // No command at all is a mistake, so the help goes to the error stream with status 2; --help
  // prints the same text to the output with status 0.
  const ToolRun none = Tool({});
  EXPECT_EQ(2, none.status);
  EXPECT_TRUE(none.err.starts_with("Использование: Varnel_Mod КОМАНДА [ПАПКА]\n")) << none.err;
  const ToolRun help = Tool({"--help"});
  EXPECT_EQ(0, help.status);
  EXPECT_EQ(none.err, help.out);
  EXPECT_EQ("Varnel_Mod 1.0\n", Tool({"--version"}).out);
}

}  // namespace
}  // namespace varnel
