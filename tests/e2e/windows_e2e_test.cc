// Varnel_2B.exe under Wine: its own splitting of the raw command line,
// Windows path separators, paths in the system's code page, file identity and
// files held by another program. The Wine runner also checks every message
// box: the caption "Varnel 2B  version 1.0", no owner, no icon, one OK button.
#include <gtest/gtest.h>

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

TEST_F(WindowsCompiler, ShowsPathsInTheSystemsCodePage) {
  // Code page 1252: the path is Latin-1, the Russian text still reads right.
  Sandbox box;
  const Outcome outcome = RunCompiler(box.src(), {"café.erm"}, {"VARNEL_WINE_LOCALE=en_US.UTF-8"});
  EXPECT_EQ("Указанный файл не существует! (café.txt).\n", outcome.message);
  EXPECT_EQ(1, outcome.status);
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
      {"..\\quest.erm", "Не удалось записать выходной ЕРМ файл скрипта (..\\quest.erm).\n"},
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
