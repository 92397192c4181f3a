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

// A declaration that fails stops the compiler there: the references to its
// name are no errors of their own, but references to names never declared
// still are.
TEST(LanguageServer, ReportsNoErrorThatFollowsAFailedDeclaration) {
  const struct {
    std::string declarations;
    std::vector<std::string> script_errors;
  } cases[] = {
      {"GOLD = v100\r\nSTAGE = v1x1\r\n", {"Переменной $NOPE$ не существует!"}},
      {"GOLD = v100\r\n  stage[3] = \r\n", {"Переменной $NOPE$ не существует!"}},
      {"GOLD = v100\r\nSTAGE = v101\r\n", {"Переменной $NOPE$ не существует!"}},
      {"GOLD = v100\r\nSTAGED = v1x1\r\n", {"Переменной $STAGE$ не существует!", "Переменной $NOPE$ не существует!"}},
  };
  for (const auto& c : cases) {
    Session session;
    session.platform.files["/mod/src/quest.txt"] = c.declarations;
    session.Open(kErmUri, "!!VR$STAGE$:S$GOLD$;\r\n!!VR$NOPE$:S1;\r\n");
    std::vector<std::string> errors;
    for (const Json& diagnostic : session.Diagnostics(kErmUri)) errors.push_back(diagnostic["message"]);
    EXPECT_EQ(c.script_errors, errors) << c.declarations << session.Diagnostics(kTxtUri);
  }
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

// Every pair of the workspace says what is wrong with it, open or not, and
// each construct the compiler would stop at, with its own message; clean
// files that never showed anything are not told so.
TEST(LanguageServerWorkspace, PublishesEveryErrorOfEveryPair) {
  ModSession session("workspaceFolders", Json(),
                     {{"src/shop.txt", "PRICE = v300\r\n(NAME) = 'x\r\n"},
                      {"src/shop.erm", "!!VR$PRICE$:S$NOPE$;\n!!VR$GONE$:S1;\n"}});
  const std::string shop_erm = session.root + "/src/shop.erm";
  const std::string shop_txt = session.root + "/src/shop.txt";
  const Json erm = session.Diagnostics(shop_erm);
  ASSERT_EQ(2u, erm.size()) << erm;
  EXPECT_EQ("Переменной $NOPE$ не существует!", erm[0]["message"]);
  EXPECT_EQ(RangeOf(0, 13, 19), erm[0]["range"]);
  EXPECT_EQ("Переменной $GONE$ не существует!", erm[1]["message"]);
  EXPECT_EQ(RangeOf(1, 4, 10), erm[1]["range"]);
  EXPECT_EQ(1u, session.Errors(shop_txt).size()) << session.Diagnostics(shop_txt);
  // hero.erm has nothing to show: never published; hero.txt has its warning.
  EXPECT_TRUE(session.Diagnostics(session.hero_erm).is_null()) << session.Diagnostics(session.hero_erm);
  EXPECT_EQ(1u, session.Warnings(session.hero_txt).size());

  // Opened and closed again, shop still says it, from its files on disk.
  session.Open(shop_erm, "!!VR$PRICE$:S1;\n");
  EXPECT_TRUE(session.Errors(shop_erm).empty());
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", shop_erm}}}});
  EXPECT_EQ(2u, session.Errors(shop_erm).size());
}

// A closed file is named by its path until the editor opens it under its own
// spelling: from then on it is that, and the other spelling is cleared.
TEST(LanguageServerWorkspace, PublishesUnderTheEditorsSpellingOfAFile) {
  ModSession session("workspaceFolders", Json(), {{"src/shop.txt", "PRICE = v300\r\n"}, {"src/shop.erm", "$NOPE$\n"}});
  const std::string from_path = session.root + "/src/shop.erm";
  const std::string spelled = session.root + "/src/%73hop.erm";  // "s", escaped
  ASSERT_EQ(1u, session.Errors(from_path).size());
  session.Open(spelled, "$NOPE$ $GONE$\n");
  EXPECT_EQ(2u, session.Errors(spelled).size());
  EXPECT_EQ(Json::array(), session.Diagnostics(from_path));
}

// A file edited outside the editor: told by the client's file events, or
// else seen by its time on disk at the next change the editor sends.
TEST(LanguageServerWorkspace, FollowsFilesChangedOnDisk) {
  ModSession session;
  ASSERT_TRUE(session.Errors(session.quest_erm).empty());
  session.Rewrite("mod/src/quest.txt", "GOLDEN = v102\r\n");
  session.Notify("workspace/didChangeWatchedFiles", {{"changes", {{{"uri", session.quest_txt}, {"type", 2}}}}});
  EXPECT_EQ((std::vector<std::string>{"Переменной $GOLD$ не существует!"}), session.Errors(session.quest_erm));

  // No event this time (Neovim 0.7 asks for none): the next edit of quest.erm sees it.
  session.Rewrite("mod/src/quest.txt", "GOLD = v102\r\n");
  session.Replace(session.quest_erm, "!!VR$GOLD$:S2;\n");
  EXPECT_TRUE(session.Errors(session.quest_erm).empty());

  // A closed pair changed on disk.
  session.Rewrite("mod/src/hero.erm", "!!VR$HPX$:S1;\n");
  session.Notify("workspace/didChangeWatchedFiles", {{"changes", {{{"uri", session.hero_erm}, {"type", 2}}}}});
  EXPECT_EQ((std::vector<std::string>{"Переменной $HPX$ не существует!"}), session.Errors(session.hero_erm));
  // A pair made on disk: found by the walk a created file starts.
  session.folder.Write("mod/src/inn.txt", "");
  session.folder.Write("mod/src/inn.erm", "!!VR$BED$:S1;\n");
  session.Notify("workspace/didChangeWatchedFiles",
                 {{"changes", {{{"uri", session.root + "/src/inn.erm"}, {"type", 1}}}}});
  EXPECT_EQ((std::vector<std::string>{"Переменной $BED$ не существует!"}),
            session.Errors(session.root + "/src/inn.erm"));
}
#endif

}  // namespace
}  // namespace varnel
