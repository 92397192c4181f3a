/*
 * Runs the whole compiler in memory against a fake platform and checks what a user would notice:
 * the exit status, the message, the sound and the files. A test fills the platform's arguments and
 * files, calls Go, then reads the results back from the same platform; FileErrorsHaveNoPlace calls
 * CompileFiles instead, to look at the exception itself. Inputs and output share one map keyed by
 * path, so the output is found under the parent-folder name that the run derives from the
 * argument.
 */
#include "compiler/run/run.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace varnel {
namespace {

struct FakeRun {
  FakePlatform platform;
  // Neither 0 nor 1, the two results of RunCompiler, so a status checked before Go matches
  // neither.
  int status = -1;
  // The last message shown, or an empty text when there was none; comparing with "" therefore
  // checks that the run stayed silent.
  std::string Message() const { return platform.shown.empty() ? "" : platform.shown.back().Bytes(); }
  void Go() { status = RunCompiler(platform); }
};

TEST(RunCompiler, WritesTheOutputIntoTheParentAndPlaysTheSound) {
  FakeRun run;
  // The run reads the first argument alone, so the second must change nothing.
  run.platform.arguments = {"mod/src/quest.erm", "ignored"};
  run.platform.files["mod/src/quest.txt"] = "X = v1";
  run.platform.files["mod/src/quest.erm"] = "!!VR$X$:S1;";
  run.Go();
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.Message());
  // The folders mod/src are dropped: the parent is that of the working directory, not of the
  // script.
  EXPECT_EQ("!!VRv1:S1;", run.platform.files["../quest.erm"]);
  EXPECT_EQ(std::vector<std::string>{"success.wav"}, run.platform.sounds);
}

TEST(RunCompiler, AnyExtensionNamesTheSamePair) {
  for (const std::string argument : {"quest.txt", "quest.erm", "quest", "quest.other"}) {
    FakeRun run;
    run.platform.arguments = {argument};
    // A lone ";" declares nothing, yet keeps the file from being refused as empty.
    run.platform.files["quest.txt"] = ";";
    run.platform.files["quest.erm"] = "text";
    run.Go();
    EXPECT_EQ(0, run.status) << argument;
    EXPECT_EQ("text", run.platform.files["../quest.erm"]) << argument;
  }
}

TEST(RunCompiler, FileErrors) {
  const struct {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> files;
    // Keyed by path. A file listed here must be in files too, or the run would stop at the
    // existence check with the missing-file message and never try to load it.
    std::map<std::string, LoadStatus> failures;
    std::string message;
  } cases[] = {
      {{}, {}, {}, W(u8"Не указан файл для компиляции!")},
      {{"quest.erm"}, {{"quest.erm", "x"}}, {}, W(u8"Указанный файл не существует! (quest.txt).")},
      {{"C:\\My"}, {}, {}, W(u8"Указанный файл не существует! (C:\\My.txt).")},
      {{"quest.erm"}, {{"quest.txt", "X = v1"}}, {}, W(u8"Файл \"quest.erm\" не существует!")},
      {{"quest"}, {{"quest.txt", "X = v1"}, {"quest.erm", ""}}, {}, W(u8"Указанный файл пуст!")},
      {{"quest"}, {{"quest.txt", ""}, {"quest.erm", "x"}}, {}, W(u8"Указанный файл пуст!")},
      {{"quest"},
       {{"quest.txt", "X = v1"}, {"quest.erm", "x"}},
       {{"quest.txt", LoadStatus::OpenFailed}},
       W(u8"Не удалось открыть указанный файл (quest.txt).\r\nФайл заблокирован или уже используется")},
      {{"quest"},
       {{"quest.txt", "X = v1"}, {"quest.erm", "x"}},
       {{"quest.erm", LoadStatus::ReadFailed}},
       W(u8"Возникла ошибка при загрузке файла (quest.erm).")},
      // A byte-order mark is refused before anything is parsed, the
      // declaration file's first.
      {{"quest"},
       {{"quest.txt", "\xEF\xBB\xBFX = "}, {"quest.erm", "\xEF\xBB\xBFx"}},
       {},
       W(u8"Файл (quest.txt) сохранён в кодировке UTF-8.\r\nСохраните его в кодировке Windows-1251 (ANSI).")},
      {{"quest"},
       {{"quest.txt", "X = v1"}, {"quest.erm", "\xEF\xBB\xBF"}},
       {},
       W(u8"Файл (quest.erm) сохранён в кодировке UTF-8.\r\nСохраните его в кодировке Windows-1251 (ANSI).")},
      // The declarations are parsed before the script file is looked for.
      {{"quest"},
       {{"quest.txt", "X = "}},
       {},
       W(u8"| Ошибка в *.TXT файле |\r\nНекорректное значение переменной $X$ !\r\nОшибка в строке №1")},
  };
  for (const auto& c : cases) {
    FakeRun run;
    run.platform.arguments = c.arguments;
    run.platform.files = c.files;
    run.platform.load_failures = c.failures;
    // Set after files is assigned, which would otherwise wipe it. It stands for the result of an
    // earlier run, which a failed run must leave as it was.
    run.platform.files["../quest.erm"] = "old output";
    run.Go();
    EXPECT_EQ(1, run.status) << c.message;
    EXPECT_EQ(c.message, run.Message());
    EXPECT_TRUE(run.platform.sounds.empty());
    // All these cases fail before LoadScriptFile begins the replacement file, so nothing may have
    // been written.
    EXPECT_TRUE(run.platform.written.empty());
    EXPECT_EQ("old output", run.platform.files["../quest.erm"]);
  }
}

// The three scripts each miss one condition of the check: two bytes are too short, the second has
// another third byte, and the last holds the mark at offset 1. The declaration file has it at
// offset 1 as well, behind the ";".
TEST(RunCompiler, ReadsMarkLikeBytesElsewhereAsText) {
  // The mark's bytes are the letters "п»ї" too: only the whole mark at the
  // very start of a file is refused.
  for (const std::string script : {"\xEF\xBB", "\xEF\xBBx", "x\xEF\xBB\xBF"}) {
    FakeRun run;
    run.platform.arguments = {"quest"};
    run.platform.files = {{"quest.txt", ";\xEF\xBB\xBF"}, {"quest.erm", script}};
    run.Go();
    EXPECT_EQ("", run.Message());
    EXPECT_EQ(script, run.platform.files["../quest.erm"]);
  }
}

// An error about a file as a whole lies in no file and has no line.
TEST(RunCompiler, FileErrorsHaveNoPlace) {
  FakePlatform platform;
  platform.arguments = {"quest.erm"};
  platform.files["quest.txt"] = "X = v1";
  RunState state;
  try {
    // RunCompiler would catch the error and keep just its message, so the place can be seen only
    // by calling the stages directly.
    CompileFiles(state, platform);
    // Without this a run that throws nothing would pass the test unnoticed.
    FAIL() << "the script is missing";
  } catch (const CompileError& error) {
    EXPECT_EQ(W(u8"Файл \"quest.erm\" не существует!"), error.Shown().Bytes());
    EXPECT_EQ(SourceFile::None, error.place.File);
    EXPECT_EQ(0, error.place.Line);
    EXPECT_EQ("", error.description);
  }
}

TEST(RunCompiler, PathsStayApartFromTextsInMessages) {
  FakeRun run;
  run.platform.arguments = {"\xD0\xBA.erm"};  // a UTF-8 file name on Linux, UTF-16 on Windows
  run.Go();
  // Stops the test here on a mismatch, since the next line indexes the first message.
  ASSERT_EQ(1u, run.platform.shown.size());
  const auto& pieces = run.platform.shown[0].pieces();
  // The text before the path, the path itself, and the closing ").". The declaration file is
  // looked for first, so the path ends in .txt although the argument ends in .erm.
  ASSERT_EQ(3u, pieces.size());
  EXPECT_EQ(Message::PieceKind::Path, pieces[1].Kind);
  EXPECT_EQ(NativePath::FromUtf8("\xD0\xBA.txt"), pieces[1].Path);
}

TEST(RunCompiler, RefusesToOverwriteTheScriptItself) {
  FakeRun run;
  // The base path is ../quest, so script and output are both ../quest.erm. The run notices this in
  // WriteOutputScript, after a successful translation but before the commit.
  run.platform.arguments = {"../quest.erm"};
  run.platform.files["../quest.txt"] = "X = v1";
  // A name that translates to v1, so an overwritten script would differ from the text expected
  // below.
  run.platform.files["../quest.erm"] = "$X$";
  run.Go();
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(W(u8"Выходной файл совпадает с исходным файлом скрипта (../quest.erm).\r\n"
              u8"Запустите компилятор из подпапки, чтобы не затереть исходный скрипт."),
            run.Message());
  EXPECT_TRUE(run.platform.written.empty());
  EXPECT_EQ("$X$", run.platform.files["../quest.erm"]);
}

// Both failures come from the commit, after parsing and translation have succeeded.
TEST(RunCompiler, ReportsFailedWrites) {
  const struct {
    WriteStatus status;
    std::string message;
  } cases[] = {
      {WriteStatus::CreateFailed, W(u8"Не могу создать выходной ЕРМ файл скрипта!")},
      {WriteStatus::WriteFailed, W(u8"Не удалось записать выходной ЕРМ файл скрипта (../quest.erm).")},
  };
  for (const auto& c : cases) {
    FakeRun run;
    run.platform.arguments = {"quest"};
    run.platform.files = {{"quest.txt", ";"}, {"quest.erm", "x"}};
    run.platform.write_status = c.status;
    run.Go();
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(c.message, run.Message());
    // The sound is prepared before the commit, but it may be played only once the commit has
    // succeeded.
    EXPECT_TRUE(run.platform.sounds.empty());
  }
}

TEST(RunCompiler, WindowsPathsUseBackslashParent) {
  FakeRun run;
  run.platform.style = PathStyle::Windows;
  run.platform.arguments = {"C:\\work\\quest.erm"};
  run.platform.files = {{"C:\\work\\quest.txt", ";"}, {"C:\\work\\quest.erm", ""}};
  // Replaces the empty text given above; an empty script would end the run with the empty-file
  // message and status 1.
  run.platform.files["C:\\work\\quest.erm"] = "abc";
  run.Go();
  EXPECT_EQ(0, run.status);
  // The key has a backslash, so an output named with the Posix separator would not be found here.
  EXPECT_EQ("abc", run.platform.files["..\\quest.erm"]);
}

}  // namespace
}  // namespace varnel
