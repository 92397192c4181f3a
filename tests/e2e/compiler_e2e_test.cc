// The built compiler, run in temporary folders: output bytes, messages,
// exit statuses, and the user's files kept safe.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "harness.h"

namespace varnel::e2e {
namespace {

// Stands in the output's place before a run. Tests of failing runs compare against it to show that
// the compiler left the user's earlier output alone.
const std::string kOld = "old output\r\n";

// A mod folder with quest.txt and quest.erm in src/ and an older output.
struct Quest : Sandbox {
  Quest(std::string_view declarations, std::string_view script) {
    Write("src/quest.txt", declarations);
    Write("src/quest.erm", script);
    Write("quest.erm", kOld);
  }
  // The working directory is src/, and the compiler writes to its parent. That is why the tests
  // read "quest.erm" and not "src/quest.erm" for the result.
  Outcome Compile(std::vector<std::string> arguments = {"quest.erm"}) const { return RunCompiler(src(), arguments); }
};

TEST(Compiler, CompilesTheShippedExample) {
  Quest quest(ReadFile(VARNEL_SOURCE_DIR "/examples/quest/src/quest.txt"),
              ReadFile(VARNEL_SOURCE_DIR "/examples/quest/src/quest.erm"));
  const Outcome outcome = quest.Compile();
  EXPECT_EQ("", outcome.message);
  EXPECT_EQ(0, outcome.status);
  EXPECT_EQ(ReadFile(VARNEL_SOURCE_DIR "/examples/quest/expected/quest.erm"), quest.Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), quest.List("."));  // no temporary file left
}

TEST(Compiler, TranslatesScriptsWithCrLfAndLfLines) {
  for (const std::string eol : {"\r\n", "\n"}) {
    Quest quest("GOLD = v10" + eol + "(HI) = 'hi'" + eol,
                "!!VR$GOLD$:S@GOLD[1]@;" + eol + "~L = y5" + eol + "(HI) $L$" + eol);
    // The first argument names the declarations file and still compiles the script, and the second
    // one changes nothing.
    const Outcome outcome = quest.Compile({"quest.txt", "ignored"});
    EXPECT_EQ(0, outcome.status) << outcome.message;
    // GOLD is v10, so @GOLD[1]@ becomes 10 + 1 = 11. The line that declares the local L leaves no
    // trace, not even an empty line, and the line ends stay those of the script.
    EXPECT_EQ("!!VRv10:S11;" + eol + "hi y5" + eol, quest.Read("quest.erm"));
  }
}

TEST(Compiler, WritesLargeTranslationsWhole) {
  std::string script;
  for (int i = 0; i < 100000; ++i) script += "!!VR$X$:S(C);\n";
  Quest quest("X = v1\r\n(C) = '1234567890'\r\n", script);
  const Outcome outcome = quest.Compile();
  // Must stop the test here: after a failed run the 12 bytes of old output would remain, and
  // taking the last 20 bytes of them below would throw.
  ASSERT_EQ(0, outcome.status) << outcome.message;
  const std::string output = quest.Read("quest.erm");
  // Each 14-byte script line grows to 20 bytes, "!!VRv1:S1234567890;" and its LF, so the output is
  // larger than the input. The check of the last line catches an output of the right size with a
  // wrong end.
  EXPECT_EQ(100000u * 20u, output.size());
  EXPECT_EQ("!!VRv1:S1234567890;\n", output.substr(output.size() - 20));
}

TEST(Compiler, ReportsFailuresAndKeepsTheOldOutput) {
  const struct {
    std::string declarations, script;
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {"X = v1", "x", {}, "Не указан файл для компиляции!\n"},
      {"X = v1", "x", {""}, "Не указан файл для компиляции!\n"},
      {"X = v1", "x", {"other.erm"}, "Указанный файл не существует! (other.txt).\n"},
      {"X = v1", "", {"quest.erm"}, "Указанный файл пуст!\n"},
      {"", "x", {"quest"}, "Указанный файл пуст!\n"},
      {"X = ",
       "x",
       {"quest"},
       "| Ошибка в *.TXT файле |\nНекорректное значение переменной $X$ !\nОшибка в строке №1\n"},
      {"X = v1",
       "a\nb\n$Y$",
       {"quest"},
       "| Ошибка в *.ERM файле |\nПеременной $Y$ не существует!\nОшибка в строке №3\n"},
      {"X = v1", "(NOSUCH)", {"quest"}, "Константы (NOSUCH) не существует!\nОшибка в строке №1\n"},
  };
  for (const auto& c : cases) {
    Quest quest(W(c.declarations), W(c.script));
    const Outcome outcome = quest.Compile(c.arguments);
    EXPECT_EQ(c.message, outcome.message);
    EXPECT_EQ(1, outcome.status) << c.message;
    EXPECT_EQ(kOld, quest.Read("quest.erm")) << c.message;
  }
}

// What Notepad saves as "UTF-8": the byte-order mark first.
TEST(Compiler, RefusesFilesSavedAsUtf8) {
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    std::string declarations, script, message;
  } cases[] = {
      {mark + W("ЗОЛОТО = v1"), mark + "ZVSE\n", "Файл (quest.txt) сохранён в кодировке UTF-8.\n"},
      {W("ЗОЛОТО = v1"), mark + "ZVSE\n", "Файл (quest.erm) сохранён в кодировке UTF-8.\n"},
  };
  // In the first case both files carry the mark and only quest.txt is named, so the declarations
  // are checked before the script.
  for (const auto& c : cases) {
    Quest quest(c.declarations, c.script);
    const Outcome outcome = quest.Compile();
    EXPECT_EQ(c.message + "Сохраните его в кодировке Windows-1251 (ANSI).\n", outcome.message);
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ(kOld, quest.Read("quest.erm"));
  }
}

TEST(Compiler, ReportsAMissingScriptAfterTheDeclarations) {
  // A plain Sandbox and not a Quest: with no older output in place, the last check can show that
  // the failed run created none.
  Sandbox box;
  box.Write("src/quest.txt", "X = v1");
  const Outcome outcome = RunCompiler(box.src(), {"quest"});
  EXPECT_EQ("Файл \"quest.erm\" не существует!\n", outcome.message);
  EXPECT_EQ(1, outcome.status);
  EXPECT_FALSE(box.Exists("quest.erm"));
}

TEST(Compiler, ADirectoryIsNotAFile) {
  Sandbox box;
  // The name exists but is a folder, and the message must be the one for a missing file.
  std::filesystem::create_directory(box.src() / "quest.txt");
  box.Write("src/quest.erm", "x");
  EXPECT_EQ("Указанный файл не существует! (quest.txt).\n", RunCompiler(box.src(), {"quest.erm"}).message);
}

TEST(Compiler, CannotReplaceADirectoryWithTheOutput) {
  Quest quest("X = v1", "x");
  // The old output has to go first, as a folder cannot be created under a name that a file holds.
  std::filesystem::remove(quest.root() / "quest.erm");
  std::filesystem::create_directory(quest.root() / "quest.erm");
  const Outcome outcome = quest.Compile();
  EXPECT_EQ("Не могу создать выходной ЕРМ файл скрипта!\n", outcome.message);
  EXPECT_EQ(1, outcome.status);
  EXPECT_TRUE(std::filesystem::is_directory(quest.root() / "quest.erm"));
}

TEST(Compiler, RefusesToOverwriteTheScriptItself) {
  // The script lies in the parent of the working directory.
  Sandbox box;
  box.Write("quest.txt", "X = v1");
  box.Write("quest.erm", "$X$");
  // From src/ this names the quest.erm in the root folder, which is also where the output would
  // go.
  const Outcome outcome = RunCompiler(box.src(), {"../quest.erm"});
  EXPECT_EQ(1, outcome.status);
  EXPECT_EQ(UnderWine() ? "Выходной файл совпадает с исходным файлом скрипта (..\\quest.erm).\n"
                          "Запустите компилятор из подпапки, чтобы не затереть исходный скрипт.\n"
                        : "Выходной файл совпадает с исходным файлом скрипта (../quest.erm).\n"
                          "Запустите компилятор из подпапки, чтобы не затереть исходный скрипт.\n",
            outcome.message);
  // Still the source text; a run that went ahead would have left "v1" here.
  EXPECT_EQ("$X$", box.Read("quest.erm"));
}

TEST(Compiler, RefusesTheScriptReachedThroughALink) {
  if (UnderWine()) GTEST_SKIP() << "symbolic and hard links are a Linux matter";
  // The two kinds need different detection: a symbolic link can be resolved to the script's path,
  // while a hard link is an equal second name and is recognised only by the identity of the file.
  for (const bool hard : {false, true}) {
    Sandbox box;
    std::filesystem::create_directory(box.root() / "real");
    box.Write("real/quest.txt", "X = v1");
    box.Write("real/quest.erm", "$X$");
    if (hard) {
      std::filesystem::create_hard_link(box.root() / "real/quest.erm", box.root() / "quest.erm");
    } else {
      std::filesystem::create_symlink(box.root() / "real/quest.erm", box.root() / "quest.erm");
    }
    // The script's path and the output's path differ as text here, so comparing the names alone
    // would let the write through.
    const Outcome outcome = RunCompiler(box.src(), {"../real/quest.erm"});
    EXPECT_EQ(1, outcome.status) << hard;
    EXPECT_EQ("$X$", box.Read("real/quest.erm")) << hard;
  }
}

TEST(Compiler, NewOutputGetsTheUsualPermissions) {
  if (UnderWine()) GTEST_SKIP() << "permission bits are a Linux matter";
  Quest quest("X = v1", "x");
  // Without an older file there are no permissions to carry over, so the result shows what a new
  // file gets.
  std::filesystem::remove(quest.root() / "quest.erm");
  // The compiler inherits this mask from the test process. The usual 0666 for a new file, less
  // 022, gives the 0644 expected below.
  const mode_t old_mask = umask(022);
  const Outcome outcome = quest.Compile();
  // Put back before the first assertion, which could leave the test early and pass the changed
  // mask on to later tests.
  umask(old_mask);
  ASSERT_EQ(0, outcome.status) << outcome.message;
  struct stat info {};
  ASSERT_EQ(0, stat((quest.root() / "quest.erm").c_str(), &info));
  EXPECT_EQ(0644u, info.st_mode & 0777u);
}

// Under Wine, code page 1251 carries the names both ways.
TEST(Compiler, ShowsCyrillicFileNamesAsGiven) {
  Sandbox box;
  const Outcome outcome = RunCompiler(box.src(), {"квест.erm"});
  EXPECT_EQ("Указанный файл не существует! (квест.txt).\n", outcome.message);
}

TEST(Compiler, CompilesScriptsWithCyrillicNames) {
  Sandbox box;
  std::filesystem::create_directory(box.src() / "сценарии");
  box.Write("src/сценарии/квест.txt", "X = v1");
  box.Write("src/сценарии/квест.erm", "$X$");
  const Outcome outcome = RunCompiler(box.src(), {"сценарии/квест.erm"});
  EXPECT_EQ("", outcome.message);
  EXPECT_EQ(0, outcome.status);
  // The output keeps only the script's file name: it goes to the parent of the working directory,
  // not to the folder of the script.
  EXPECT_EQ("v1", box.Read("квест.erm"));
}

}  // namespace
}  // namespace varnel::e2e
