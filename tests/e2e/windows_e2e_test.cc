// Varnel_2B.exe under Wine: its own splitting of the raw command line,
// Windows path separators, paths the code page cannot hold, long paths, file
// identity and files held by another program. The Wine runner also checks every message
// box: the caption "Varnel 2B  version 1.0", no owner, no icon, one OK button.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"

namespace varnel::e2e {
namespace {

const std::string kOld = "old output\r\n";

class WindowsCompiler : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UnderWine()) GTEST_SKIP() << "the Windows build under Wine";
  }
};

// src/My Scripts/quest.txt and quest.erm, and an older output.
struct Scripts : Sandbox {
  explicit Scripts(const std::string& folder = "My Scripts") {
    std::filesystem::create_directory(src() / folder);
    Write("src/" + folder + "/quest.txt", "X = v1");
    Write("src/" + folder + "/quest.erm", "$X$");
    Write("quest.erm", kOld);
  }
};

TEST_F(WindowsCompiler, SplitsTheRawCommandLine) {
  const struct {
    std::string raw, message;
  } cases[] = {
      {"\"My Scripts\\quest.erm\"", ""},
      {"My\" \"Scripts\\quest.erm", ""},           // a quoted stretch inside a token
      {"\"\" \"My Scripts\\quest\" ignored", ""},  // empty quotes never count
      {"\t\"My Scripts\\quest.txt", ""},           // a quote runs to the end
      {"My Scripts\\quest.erm", "Указанный файл не существует! (My.txt).\n"},
      {"\"\"", "Не указан файл для компиляции!\n"},
      {"  \"\" \"\"  ", "Не указан файл для компиляции!\n"},
      {"\\\"quest.erm\"", "Указанный файл не существует! (\\quest.txt).\n"},  // no escapes
  };
  for (const auto& c : cases) {
    Scripts box;
    const Outcome outcome = RunCompilerRaw(box.src(), c.raw);
    EXPECT_EQ(c.message, outcome.message) << c.raw;
    EXPECT_EQ(c.message.empty() ? 0 : 1, outcome.status) << c.raw;
    EXPECT_EQ(c.message.empty() ? "v1" : kOld, box.Read("quest.erm")) << c.raw;
  }
}

TEST_F(WindowsCompiler, SeparatesFoldersByBackslashSlashAndColon) {
  Scripts probe("sub");
  const std::string absolute = "Z:" + (probe.src() / "sub/quest.erm").string();  // like C:/work/quest.erm
  for (const std::string& argument :
       {std::string("sub\\quest.erm"), std::string(".\\sub/quest"), std::string("Z:sub\\quest.txt"), absolute}) {
    const Outcome outcome = RunCompiler(probe.src(), {argument});
    EXPECT_EQ("", outcome.message) << argument;
    EXPECT_EQ(0, outcome.status) << argument;
    EXPECT_EQ("v1", probe.Read("quest.erm")) << argument;
    EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), probe.List(".")) << argument;
    probe.Write("quest.erm", kOld);
  }
}

TEST_F(WindowsCompiler, ShowsPathsAsTheyAreWhateverTheCodePage) {
  // Code page 1252 and 1251: the path shows its own characters, the Russian
  // text still reads right.
  for (const char* locale : {"en_US.UTF-8", "ru_RU.UTF-8"}) {
    for (const std::string name : {"café", "Αθηνά", "😀"}) {
      Sandbox box;
      const Outcome outcome = RunCompiler(box.src(), {name + ".erm"}, {std::string("VARNEL_WINE_LOCALE=") + locale});
      EXPECT_EQ("Указанный файл не существует! (" + name + ".txt).\n", outcome.message) << locale;
      EXPECT_EQ(1, outcome.status) << locale;
    }
  }
}

// A pair whose name the code page cannot hold, beside the pair of its
// look-alike name: the pair named is the pair compiled.
TEST_F(WindowsCompiler, CompilesThePairNamedNotItsLookAlike) {
  const struct {
    std::string name, look_alike;
  } cases[] = {
      {"çà", "ca"},
      {"Αθηνά", ""},  // "?" in the code page
      {"quest．x", "quest.x"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.Write("src/" + c.name + ".txt", "X = v1");
    box.Write("src/" + c.name + ".erm", "$X$");
    if (!c.look_alike.empty()) {
      box.Write("src/" + c.look_alike + ".txt", "X = v2");
      box.Write("src/" + c.look_alike + ".erm", "$X$ look-alike");
      box.Write(c.look_alike + ".erm", kOld);
    }
    const Outcome outcome = RunCompiler(box.src(), {c.name + ".erm"});
    EXPECT_EQ("", outcome.message) << c.name;
    EXPECT_EQ(0, outcome.status) << c.name;
    EXPECT_EQ("v1", box.Read(c.name + ".erm")) << c.name;
    if (!c.look_alike.empty()) {
      EXPECT_EQ(kOld, box.Read(c.look_alike + ".erm")) << c.name;
    }
  }
}

// mods/Ü holds a hand-written quest.erm beside its declarations, mods/U a
// pair of the look-alike name; the compiler runs in mods/Ü/src.
TEST_F(WindowsCompiler, NeverOverwritesAScriptWhoseFolderTheCodePageCannotHold) {
  Sandbox box;
  std::filesystem::create_directories(box.root() / "mods/Ü/src");
  std::filesystem::create_directories(box.root() / "mods/U");
  box.Write("mods/Ü/quest.txt", "X = v1");
  box.Write("mods/Ü/quest.erm", "hand-written $X$");
  box.Write("mods/U/quest.txt", "X = v2");
  box.Write("mods/U/quest.erm", "$X$ of U");
  const std::filesystem::path cwd = box.root() / "mods/Ü/src";
  std::string absolute = "Z:" + (box.root() / "mods/Ü/quest.erm").string();
  std::replace(absolute.begin(), absolute.end(), '/', '\\');
  for (const std::string& argument : {std::string("..\\quest.erm"), std::string("..\\..\\Ü\\quest.erm"), absolute}) {
    const Outcome outcome = RunCompiler(cwd, {argument});
    EXPECT_EQ(
        "Выходной файл совпадает с исходным файлом скрипта (..\\quest.erm).\n"
        "Запустите компилятор из подпапки, чтобы не затереть исходный скрипт.\n",
        outcome.message)
        << argument;
    EXPECT_EQ(1, outcome.status) << argument;
    EXPECT_EQ("hand-written $X$", box.Read("mods/Ü/quest.erm")) << argument;
    EXPECT_EQ((std::vector<std::string>{"quest.erm", "quest.txt", "src"}), box.List("mods/Ü")) << argument;
  }
}

TEST_F(WindowsCompiler, FindsFilesUnderPathsLongerThanTheClassicLimit) {
  // Five folders of 60 letters: the absolute path is over 300 characters.
  Sandbox box;
  std::string folder = "src";
  for (char letter = 'a'; letter < 'f'; ++letter) folder += "/" + std::string(60, letter);
  std::filesystem::create_directories(box.root() / folder);
  box.Write(folder + "/quest.txt", "X = v1");
  box.Write(folder + "/quest.erm", "$X$");
  std::string absolute = "Z:" + (box.root() / folder / "quest.erm").string();
  std::replace(absolute.begin(), absolute.end(), '/', '\\');
  ASSERT_GT(absolute.size(), 300u);
  for (const std::string& argument : {absolute, "\\\\?\\" + absolute}) {
    const Outcome outcome = RunCompiler(box.src(), {argument});
    EXPECT_EQ("", outcome.message) << argument.size();
    EXPECT_EQ(0, outcome.status) << argument.size();
    EXPECT_EQ("v1", box.Read("quest.erm")) << argument.size();
    box.Write("quest.erm", kOld);
  }
  // A missing file there is named as given.
  const std::string missing = absolute.substr(0, absolute.size() - 9) + "missing.erm";
  EXPECT_EQ("Указанный файл не существует! (" + missing.substr(0, missing.size() - 4) + ".txt).\n",
            RunCompiler(box.src(), {missing}).message);
}

TEST_F(WindowsCompiler, RefusesTheScriptUnderAnotherSpelling) {
  Sandbox box;
  box.Write("quest.txt", "X = v1");
  box.Write("quest.erm", "$X$");
  const Outcome outcome = RunCompiler(box.src(), {"../QUEST.ERM"});
  EXPECT_EQ(1, outcome.status);
  EXPECT_EQ(
      "Выходной файл совпадает с исходным файлом скрипта (..\\QUEST.erm).\n"
      "Запустите компилятор из подпапки, чтобы не затереть исходный скрипт.\n",
      outcome.message);
  EXPECT_EQ("$X$", box.Read("quest.erm"));
}

TEST_F(WindowsCompiler, ReportsFilesHeldByAnotherProgram) {
  // The runner holds the file open for writing while the compiler runs.
  const struct {
    std::string held, message;
  } cases[] = {
      {"quest.txt", "Не удалось открыть указанный файл (quest.txt).\nФайл заблокирован или уже используется\n"},
      {"quest.erm", "Не удалось открыть указанный файл (quest.erm).\nФайл заблокирован или уже используется\n"},
      {"..\\quest.erm",
       "Не удалось записать выходной ЕРМ файл скрипта (..\\quest.erm).\n"
       "Файл занят другой программой: закройте его и запустите компиляцию ещё раз.\n"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.Write("src/quest.txt", "X = v1");
    box.Write("src/quest.erm", "$X$");
    box.Write("quest.erm", kOld);
    const Outcome outcome = RunCompiler(box.src(), {"quest.erm"}, {"VARNEL_HOLD_FILE=" + c.held});
    EXPECT_EQ(c.message, outcome.message) << c.held;
    EXPECT_EQ(1, outcome.status) << c.held;
    EXPECT_EQ(kOld, box.Read("quest.erm")) << c.held;
    EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), box.List(".")) << c.held;  // no temporary file left
  }
}

}  // namespace
}  // namespace varnel::e2e
