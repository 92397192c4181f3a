/*
 * Drives the compile command from a script path to the output file and the outcome's text, mostly
 * on a FakePlatform whose files map plays the disk. The tests fill that map, call CompileInFolder,
 * then compare the outcome with what the platform recorded as written, shown or sounded. Where
 * files are open in the editor, Shown makes their texts, so that disk and editor can disagree on
 * purpose. The last test needs a real symbolic link and so works on a temporary folder through the
 * system's platform.
 */
#include "server/workspace/compile_command.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "test_text.h"

#ifndef _WIN32
#include <filesystem>

#include "server/workspace/system_path.h"
#include "temporary_folder.h"
#endif

namespace varnel {
namespace {

TEST(CompileInFolder, RunsTheCompilerAsIfStartedInTheScriptsFolder) {
  FakePlatform platform;
  platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  platform.files["/mod/src/quest.erm"] = "!!VR$GOLD$:S1;\r\n";
  const CompileOutcome outcome = CompileInFolder(platform, "/mod/src/quest.erm");
  EXPECT_TRUE(outcome.Succeeded);
  EXPECT_EQ("/mod/quest.erm", outcome.Text);
  // The platform is asked to write the path with its ".." left in, while the outcome names the
  // folded one, /mod/quest.erm. The files map is keyed by the exact string, so the output is
  // looked up under the unfolded spelling.
  EXPECT_EQ((std::vector<std::string>{"/mod/src/../quest.erm"}), platform.written);
  EXPECT_EQ("!!VRv100:S1;\r\n", platform.files["/mod/src/../quest.erm"]);
  // The caller gets the result only through the outcome: no sound is played and no notice is
  // shown.
  EXPECT_TRUE(platform.sounds.empty());
  EXPECT_TRUE(platform.shown.empty());
}

TEST(CompileInFolder, GivesTheCompilersMessageInUtf8) {
  FakePlatform platform;
  platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  platform.files["/mod/src/quest.erm"] = "\r\n!!VR$NOPE$:S1;\r\n";
  // Either file may name the pair: the declarations are passed here, yet the error is found in
  // quest.erm.
  const CompileOutcome outcome = CompileInFolder(platform, "/mod/src/quest.txt");
  EXPECT_FALSE(outcome.Succeeded);
  // The notice names the file where the compiler's banner names its kind.
  EXPECT_EQ("Переменной $NOPE$ не существует!\nquest.erm, строка 2", outcome.Text);
  EXPECT_TRUE(platform.written.empty());
  // A name without a value fails in the declarations, so the message now points to quest.txt
  // although the script is passed.
  platform.files["/mod/src/quest.txt"] = "GOLD = \r\n";
  EXPECT_EQ("Некорректное значение переменной $GOLD$ !\nquest.txt, строка 1",
            CompileInFolder(platform, "/mod/src/quest.erm").Text);
  // A missing file is named as the compiler names it, from its folder.
  FakePlatform empty;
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
  // The same unfolded write as on POSIX, joined with backslashes.
  EXPECT_EQ((std::vector<std::string>{"C:\\Mods\\src\\..\\quest.erm"}), platform.written);
}

// An editor's text as the open documents hold it: Windows-1251 bytes, with a mark for each
// character the code page lacks.
std::shared_ptr<const Cp1251Text> Shown(std::string_view utf8) {
  return std::make_shared<Cp1251Text>(Utf8ToCp1251Text(utf8));
}

TEST(CompileInFolder, CompilesWhatTheEditorShowsAndSaysWhenItIsUnsaved) {
  FakePlatform platform;
  platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  // The disk's script cannot compile, so a success proves that the editor's text was used; S2
  // against S1 shows it in the output as well.
  platform.files["/mod/src/quest.erm"] = "!!VR$NOPE$:S1;\r\n";
  // The script's fix is not saved; the declarations are open unchanged.
  const std::vector<EditorFile> open = {{"/mod/src/quest.txt", Shown("GOLD = v100\r\n")},
                                        {"/mod/src/quest.erm", Shown("!!VR$GOLD$:S2;\r\n")}};
  const CompileOutcome outcome = CompileInFolder(platform, "/mod/src/quest.erm", open);
  EXPECT_TRUE(outcome.Succeeded) << outcome.Text;
  // Only quest.erm is named: quest.txt is open too, but its text equals the disk's.
  EXPECT_EQ("/mod/quest.erm\nСкомпилирован текст из редактора, не сохранённый в файл: quest.erm", outcome.Text);
  EXPECT_EQ("!!VRv100:S2;\r\n", platform.files["/mod/src/../quest.erm"]);
  // The compile leaves the source on disk as it was; the unsaved edit stays the editor's.
  EXPECT_EQ("!!VR$NOPE$:S1;\r\n", platform.files["/mod/src/quest.erm"]);

  // Saved: nothing to say. An unsaved error says it was the editor's text.
  platform.files["/mod/src/quest.erm"] = "!!VR$GOLD$:S2;\r\n";
  // The same open texts as before, but the disk now matches both, so the line about unsaved text
  // goes away.
  EXPECT_EQ("/mod/quest.erm", CompileInFolder(platform, "/mod/src/quest.erm", open).Text);
  platform.files["/mod/src/quest.erm"] = "!!VR$NOPE$:S1;\r\n";
  // Only the declarations are open, so the script comes from disk. The editor's GOLDEN differs
  // from the disk's GOLD, which adds the line about quest.txt after the compiler's message.
  const CompileOutcome failed =
      CompileInFolder(platform, "/mod/src/quest.erm", {{"/mod/src/quest.txt", Shown("GOLDEN = v100\r\n")}});
  EXPECT_FALSE(failed.Succeeded);
  EXPECT_EQ(
      "Переменной $NOPE$ не существует!\nquest.erm, строка 1\n"
      "Скомпилирован текст из редактора, не сохранённый в файл: quest.txt",
      failed.Text);
}

TEST(CompileInFolder, TakesTheEditorsTextForFilesTheDiskLacksOrHoldsEmpty) {
  FakePlatform platform;
  platform.style = PathStyle::Windows;
  // The declarations exist but are empty, and the script is not on disk at all; both have to come
  // from the editor.
  platform.files["C:\\Mods\\src\\quest.txt"] = "";
  // On Windows the open QUEST.ERM is the quest.erm the compiler asks for.
  const std::vector<EditorFile> open = {{"C:\\Mods\\src\\Quest.TXT", Shown("GOLD = v1\r\n")},
                                        {"C:\\Mods\\src\\QUEST.ERM", Shown("!!VR$GOLD$:S2;")}};
  const CompileOutcome outcome = CompileInFolder(platform, "C:\\Mods\\src\\quest.erm", open);
  EXPECT_TRUE(outcome.Succeeded) << outcome.Text;
  // The output is named after the path passed in, quest.erm, not after the editor's spelling
  // QUEST.ERM.
  EXPECT_EQ("!!VRv1:S2;", platform.files["C:\\Mods\\src\\..\\quest.erm"]);
  // An empty editor text is the compiler's empty file.
  EXPECT_EQ("Указанный файл пуст!",
            CompileInFolder(platform, "C:\\Mods\\src\\quest.erm", {{"C:\\Mods\\src\\quest.txt", Shown("")}}).Text);
}

// A Windows-1251 file read as UTF-8 shows U+FFFD for each letter: compiled,
// the letters would be lost.
TEST(CompileInFolder, RefusesAFileTheEditorMisread) {
  FakePlatform platform;
  platform.files["/mod/src/quest.txt"] = W(u8"(HERO) = 'Сэр'\r\nGOLD = v100\r\n");
  platform.files["/mod/src/quest.erm"] = "!!VR$GOLD$:S1;\r\n";
  const std::vector<EditorFile> open = {
      {"/mod/src/quest.txt", Shown("GOLD = v100\r\n(HERO) = '\xEF\xBF\xBD\xEF\xBF\xBD'\r\n")}};
  const CompileOutcome outcome = CompileInFolder(platform, "/mod/src/quest.erm", open);
  EXPECT_FALSE(outcome.Succeeded);
  EXPECT_EQ(
      "Файл quest.txt открыт в редакторе не в кодировке Windows-1251: в строке 2 вместо букв стоят знаки замены. "
      "Откройте его заново в кодировке Windows-1251; пара не скомпилирована.",
      outcome.Text);
  // The refusal comes before any output, so an earlier compiled script would stay in place.
  EXPECT_TRUE(platform.written.empty());
}

#ifndef _WIN32
// Reached through a link, the script's folder's ".." is the parent of the
// folder the link leads to: the output goes there, and the message says so.
TEST(CompileInFolder, NamesWhereTheOutputReallyWent) {
  const TemporaryFolder box;
  std::filesystem::create_directories(box.root() / "real/mod/src");
  box.Write("real/mod/src/quest.txt", "GOLD = v100\r\n");
  box.Write("real/mod/src/quest.erm", "!!VR$GOLD$:S1;\r\n");
  std::filesystem::create_directories(box.root() / "seen");
  std::filesystem::create_directory_symlink(box.root() / "real/mod/src", box.root() / "seen/src");
  const std::unique_ptr<Platform> system = MakeSystemPlatform(0, nullptr);
  const CompileOutcome outcome = CompileInFolder(*system, (box.root() / "seen/src/quest.erm").string());
  ASSERT_TRUE(outcome.Succeeded) << outcome.Text;
  // canonical also resolves links above the box, so the expected path holds where the temporary
  // folder is itself reached through a link.
  const std::string real = std::filesystem::canonical(box.root()).string() + "/real/mod/quest.erm";
  EXPECT_EQ(real, outcome.Text);
  EXPECT_EQ("!!VRv100:S1;\r\n", box.Read("real/mod/quest.erm"));
  // Folding "seen/src/.." as plain text would give seen/quest.erm, where nothing was written.
  EXPECT_FALSE(box.Exists("seen/quest.erm"));
}
#endif

}  // namespace
}  // namespace varnel
