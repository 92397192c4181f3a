/*
 * Runs CompileInFolder on a FakePlatform, whose files are set up by path and whose written paths,
 * sounds and messages are looked at afterwards. The cases cover a successful compile, the
 * compiler's messages, and Windows paths.
 */
#include "server/compile_command.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace varnel {
namespace {

TEST(CompileInFolder, RunsTheCompilerAsIfStartedInTheScriptsFolder) {
  FakePlatform platform;
  platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  platform.files["/mod/src/quest.erm"] = "!!VR$GOLD$:S1;\r\n";
  const CompileOutcome outcome = CompileInFolder(platform, "/mod/src/quest.erm");
  EXPECT_TRUE(outcome.Succeeded);
  EXPECT_EQ("/mod/quest.erm", outcome.Text);
  // The path written still holds the step up, since the folder is only put in front of the
  // compiler's relative path; the outcome's text above names the same file without it.
  EXPECT_EQ((std::vector<std::string>{"/mod/src/../quest.erm"}), platform.written);
  EXPECT_EQ("!!VRv100:S1;\r\n", platform.files["/mod/src/../quest.erm"]);
  // FolderPlatform keeps sounds and messages from reaching the system's platform.
  EXPECT_TRUE(platform.sounds.empty());
  EXPECT_TRUE(platform.shown.empty());
}

TEST(CompileInFolder, GivesTheCompilersMessageInUtf8) {
  FakePlatform platform;
  platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  platform.files["/mod/src/quest.erm"] = "\r\n!!VR$NOPE$:S1;\r\n";
  const CompileOutcome outcome = CompileInFolder(platform, "/mod/src/quest.txt");
  EXPECT_FALSE(outcome.Succeeded);
  EXPECT_EQ("| Ошибка в *.ERM файле |\nПеременной $NOPE$ не существует!\nОшибка в строке №2", outcome.Text);
  EXPECT_TRUE(platform.written.empty());
  // A missing file is named as the compiler names it, from its folder.
  FakePlatform empty;
  // The name stands without "/mod/src/", because the compiler is given only the file name.
  EXPECT_EQ("Указанный файл не существует! (quest.txt).", CompileInFolder(empty, "/mod/src/quest.erm").Text);
}

TEST(CompileInFolder, SpellsWindowsPathsTheWindowsWay) {
  FakePlatform platform;
  platform.style = PathStyle::Windows;
  platform.files["C:\\Mods\\src\\quest.txt"] = "GOLD = v100\r\n";
  platform.files["C:\\Mods\\src\\quest.erm"] = "!!VR$GOLD$:S1;\r\n";
  const CompileOutcome outcome = CompileInFolder(platform, "C:\\Mods\\src\\quest.erm");
  EXPECT_TRUE(outcome.Succeeded);
  EXPECT_EQ("C:\\Mods\\quest.erm", outcome.Text);
  EXPECT_EQ((std::vector<std::string>{"C:\\Mods\\src\\..\\quest.erm"}), platform.written);
}

}  // namespace
}  // namespace varnel
