#include "server/features/diagnostics.h"

#include <gtest/gtest.h>

#include "server_session.h"

namespace varnel {
namespace {

TEST(LanguageServer, LeavesPlainErmAlone) {
  Session session;
  const std::size_t before = session.sent.size();
  session.Open(kErmUri, "!!VR$NOPE$:S1;\r\n");  // no quest.txt beside it
  session.Open("file:///mod/src/readme.txt", "text");
  EXPECT_EQ(before, session.sent.size());
}

TEST(LanguageServer, ReportsTheCompilersErrorOnTheLineTheAuthorSees) {
  Session session;
  session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  // A lone CR ends a line for the editor, not for the compiler.
  session.Open(kErmUri, "; a\rb\r\n!!VR$NOPE$:S$GOLD$;\r\n");
  const Json diagnostics = session.Diagnostics(kErmUri);
  ASSERT_EQ(1u, diagnostics.size()) << diagnostics;
  const Json& diagnostic = diagnostics[0];
  EXPECT_EQ("Переменной $NOPE$ не существует!", diagnostic["message"]);
  EXPECT_EQ("Varnel", diagnostic["source"]);
  EXPECT_EQ(1, diagnostic["severity"]);
  const Json& range = diagnostic["range"];
  EXPECT_EQ(2, range["start"]["line"]);
  EXPECT_EQ(2, range["end"]["line"]);
  // The whole reference, as the compiler spans it: "$NOPE$".
  EXPECT_EQ(4, range["start"]["character"]) << range;
  EXPECT_EQ(10, range["end"]["character"]) << range;
  EXPECT_EQ(Json::array(), session.Diagnostics(kTxtUri));

  session.Replace(kErmUri, "!!VR$GOLD$:S1;\r\n");
  EXPECT_EQ(Json::array(), session.Diagnostics(kErmUri));
  EXPECT_EQ(Json::array(), session.Diagnostics(kTxtUri));
  // The declarations' banner goes too.
  session.Open(kTxtUri, "GOLD = \r\n");
  ASSERT_EQ(1u, session.Diagnostics(kTxtUri).size());
  EXPECT_EQ("Некорректное значение переменной $GOLD$ !", session.Diagnostics(kTxtUri)[0]["message"]);
}

TEST(LanguageServer, ChecksThePairAgainWhenEitherFileChanges) {
  Session session;
  session.platform.files["/mod/src/quest.erm"] = "!!VR$GOLD$:S1;\r\n";
  session.Open(kTxtUri, "GOLD = v100\r\n");
  EXPECT_EQ(Json::array(), session.Diagnostics(kErmUri));
  session.Replace(kTxtUri, "GOLDEN = v100\r\n");
  const Json diagnostics = session.Diagnostics(kErmUri);
  ASSERT_EQ(1u, diagnostics.size()) << diagnostics;
  EXPECT_EQ("Переменной $GOLD$ не существует!", diagnostics[0]["message"]);
  // The script opened: its text is the editor's from now on.
  session.Open(kErmUri, "!!VR$GOLDEN$:S1;\r\n");
  EXPECT_EQ(Json::array(), session.Diagnostics(kErmUri));
  // Closed, the script is read from disk again; both closed, what was said
  // is withdrawn.
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", kErmUri}}}});
  ASSERT_EQ(1u, session.Diagnostics(kErmUri).size());
  EXPECT_EQ("Переменной $GOLD$ не существует!", session.Diagnostics(kErmUri)[0]["message"]);
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", kTxtUri}}}});
  EXPECT_EQ(Json::array(), session.Diagnostics(kErmUri));
  EXPECT_EQ(Json::array(), session.Diagnostics(kTxtUri));
}

TEST(LanguageServer, FlagsCharactersWindows1251CannotHold) {
  Session session;
  session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
  session.Open(kErmUri, "!!IF:M^\xF0\x9F\x98\x80\xD0\x96\xC5\x91^;\r\n");  // "😀Жő"
  const Json diagnostics = session.Diagnostics(kErmUri);
  ASSERT_EQ(2u, diagnostics.size()) << diagnostics;
  EXPECT_EQ(RangeOf(0, 7, 9), diagnostics[0]["range"]);
  EXPECT_EQ("Символа «\xF0\x9F\x98\x80» (U+1F600) нет в кодировке Windows-1251: игра не сможет его показать",
            diagnostics[0]["message"]);
  EXPECT_EQ(RangeOf(0, 10, 11), diagnostics[1]["range"]);
}

// The other file of the pair is there but cannot be read: the open file
// says so with the compiler's message, until it can be read again.
TEST(LanguageServer, SaysWhenTheOtherFileCannotBeRead) {
  const struct {
    LoadStatus status;
    bool folder;  // no file there, but a folder of its name, which only loading shows
    std::string message;
  } cases[] = {
      {LoadStatus::OpenFailed, false,
       "Не удалось открыть указанный файл (quest.txt).\nФайл заблокирован или уже используется"},
      {LoadStatus::ReadFailed, false, "Возникла ошибка при загрузке файла (quest.txt)."},
      {LoadStatus::ReadFailed, true, "Указанный файл не существует! (quest.txt)."},
  };
  for (const auto& c : cases) {
    Session session;
    if (!c.folder) session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
    session.platform.load_failures["/mod/src/quest.txt"] = c.status;
    session.Open(kErmUri, "!!VR$GOLD$:S1;\r\n");
    const Json diagnostics = session.Diagnostics(kErmUri);
    ASSERT_EQ(1u, diagnostics.size()) << diagnostics;
    EXPECT_EQ(c.message, diagnostics[0]["message"]);
    EXPECT_EQ(RangeOf(0, 0, 0), diagnostics[0]["range"]);
    EXPECT_EQ(Json::array(), session.Diagnostics(kTxtUri));
    session.platform.load_failures.clear();
    session.platform.files["/mod/src/quest.txt"] = "GOLD = v100\r\n";
    session.Replace(kErmUri, "!!VR$GOLD$:S2;\r\n");
    EXPECT_EQ(Json::array(), session.Diagnostics(kErmUri));
  }
  // The script, from the declarations' side.
  Session session;
  session.platform.files["/mod/src/quest.erm"] = "!!VR$GOLD$:S1;\r\n";
  session.platform.load_failures["/mod/src/quest.erm"] = LoadStatus::ReadFailed;
  session.Open(kTxtUri, "GOLD = v100\r\n");
  ASSERT_EQ(1u, session.Diagnostics(kTxtUri).size());
  EXPECT_EQ("Возникла ошибка при загрузке файла (quest.erm).", session.Diagnostics(kTxtUri)[0]["message"]);
  // A folder named as the script.
  session.platform.files.erase("/mod/src/quest.erm");
  session.Replace(kTxtUri, "GOLD = v101\r\n");
  ASSERT_EQ(1u, session.Diagnostics(kTxtUri).size());
  EXPECT_EQ("Файл \"quest.erm\" не существует!", session.Diagnostics(kTxtUri)[0]["message"]);
  // Nothing there at all: plain text, nothing said.
  session.platform.load_failures.clear();
  session.Replace(kTxtUri, "GOLD = v102\r\n");
  EXPECT_EQ(Json::array(), session.Diagnostics(kTxtUri));
}

#ifndef _WIN32
TEST(LanguageServerWorkspace, PublishesTheLedgersWarningsAsAPairChanges) {
  ModSession session;
  const std::vector<std::string> warnings = session.Warnings(session.quest_txt);
  ASSERT_EQ(1u, warnings.size());
  EXPECT_NE(std::string::npos, warnings[0].find("v100 также занят: HP в ")) << warnings[0];
  EXPECT_NE(std::string::npos, warnings[0].find("hero.txt, строка 1")) << warnings[0];
  EXPECT_EQ(1u, session.Warnings(session.hero_txt).size()) << "hero.txt says it too, closed as it is";

  // hero.txt open and edited: quest.txt's warning goes without a word to quest.
  session.Open(session.hero_txt, "HP = v100\r\n");
  EXPECT_EQ(1u, session.Warnings(session.hero_txt).size());
  session.Replace(session.hero_txt, "HP = v101\r\n");
  EXPECT_TRUE(session.Warnings(session.hero_txt).empty());
  EXPECT_TRUE(session.Warnings(session.quest_txt).empty());
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", session.hero_txt}}}});
  EXPECT_EQ(1u, session.Warnings(session.quest_txt).size()) << "hero.txt on disk still says v100";
  EXPECT_EQ(1u, session.Warnings(session.hero_txt).size());

  // quest.txt edited outside the editor, a watched-file event after it.
  session.folder.Write("mod/src/quest.txt", "GOLD = v102\r\n");
  session.Notify("workspace/didChangeWatchedFiles", {{"changes", {{{"uri", session.quest_txt}, {"type", 2}}}}});
  EXPECT_TRUE(session.Warnings(session.quest_txt).empty());
  EXPECT_TRUE(session.Warnings(session.hero_txt).empty());

  // The workspace folder taken away: no ledger any more.
  session.folder.Write("mod/src/quest.txt", "GOLD = v100\r\n");
  session.Notify("workspace/didChangeWatchedFiles", {{"changes", {{{"uri", session.quest_txt}, {"type", 2}}}}});
  ASSERT_EQ(1u, session.Warnings(session.quest_txt).size());
  ASSERT_EQ(1u, session.Warnings(session.hero_txt).size());
  const std::string root = "file://" + (session.folder.root() / "mod").string();
  session.Notify("workspace/didChangeWorkspaceFolders",
                 {{"event", {{"added", Json::array()}, {"removed", {{{"uri", root}, {"name", "mod"}}}}}}});
  EXPECT_TRUE(session.Warnings(session.quest_txt).empty());
  EXPECT_TRUE(session.Warnings(session.hero_txt).empty());
}
#endif

}  // namespace
}  // namespace varnel
