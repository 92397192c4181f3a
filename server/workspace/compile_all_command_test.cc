/*
 * Runs CompileAllInFolder on real files in a temporary folder, outside Windows only. The calls
 * build on each other: the first leaves quest built and hero failed, so once hero is mended the
 * second finds one pair to build and one unchanged. Then come the two early failures, for a folder
 * that is missing and for one without pairs.
 */
#include "server/workspace/compile_all_command.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <filesystem>

#include "files_only_platform.h"
#include "temporary_folder.h"
#include "test_text.h"
#endif

namespace varnel {
namespace {

#ifndef _WIN32
// The mod tool's build and summary, for the editor: a failure a line, the
// paths as the terminal shows them.
TEST(CompileAllInFolder, BuildsEveryPairAndSaysHowItWent) {
  TemporaryFolder folder("varnel-compile-all");
  std::filesystem::create_directories(folder.root() / "mod/src/deep");
  folder.Write("mod/src/quest.txt", "GOLD = v100\r\n");
  folder.Write("mod/src/quest.erm", "!!VR$GOLD$:S1;\n");
  folder.Write("mod/src/deep/hero.txt", "HP = v101\r\n");
  folder.Write("mod/src/deep/hero.erm", "!!VR$HP$:S1;\n!!VR$NO\x1B$:S1;\n");
  FilesOnlyPlatform platform;
  const std::string root = (folder.root() / "mod").string();
  const CompileAllOutcome first = CompileAllInFolder(platform, root);
  EXPECT_FALSE(first.Succeeded);
  EXPECT_EQ("2 пары: 1 собрано, 1 с ошибкой, 0 без изменений\n" + root +
                "/src/deep/hero.erm:2: ошибка: | Ошибка в *.ERM файле | Переменной $NO␛$ не существует! Ошибка в "
                "строке №2",
            first.Text);
  // The output lands one folder above the sources, and hero's failure does not stop it.
  EXPECT_EQ("!!VRv100:S1;\n", folder.Read("mod/quest.erm"));

  folder.Write("mod/src/deep/hero.erm", "!!VR$HP$:S1;\n");
  const CompileAllOutcome second = CompileAllInFolder(platform, root);
  EXPECT_TRUE(second.Succeeded);
  EXPECT_EQ("2 пары: 1 собрано, 0 с ошибкой, 1 без изменений", second.Text);
  EXPECT_EQ("!!VRv101:S1;\n", folder.Read("mod/src/hero.erm"));

  EXPECT_EQ(CompileAllOutcome({false, "Папка не найдена: " + root + "/nowhere"}),
            CompileAllInFolder(platform, root + "/nowhere"));
  // The comma expression makes the empty folder before compiling in it.
  EXPECT_EQ(CompileAllOutcome({false, "В папке " + root +
                                          "/src/deep/x нет ни одной пары: файла .erm, рядом с которым "
                                          "лежит .txt с тем же именем."}),
            (std::filesystem::create_directories(folder.root() / "mod/src/deep/x"),
             CompileAllInFolder(platform, root + "/src/deep/x")));
  EXPECT_TRUE(platform.sounds.empty()) << "no sound for a compile of every pair";
}
#endif

}  // namespace
}  // namespace varnel
