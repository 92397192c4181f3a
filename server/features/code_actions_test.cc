/*
 * Sends textDocument/codeAction requests through a language server session and checks the JSON
 * that comes back: titles, kinds, edits and which fix is preferred. The first two tests work on a
 * single pair of quest.txt and quest.erm. The last two use a workspace with several pairs, where a
 * fix must take account of registers claimed elsewhere, and they are built on platforms other than
 * Windows. Titles follow the locale given at initialize, so the tests compare whole sentences and
 * any change of wording has to be made here too.
 */
#include "server/features/code_actions.h"

#include <gtest/gtest.h>

#include "server_session.h"

namespace varnel {
namespace {

TEST(LanguageServerFeatures, OffersToDeclareAnUndeclaredVariable) {
  PairSession session;
  // Character 6 of this line lies inside NOPE, which no file declares, and character 14 lies
  // inside STAGE, which is declared; the two requests below differ in that.
  session.Replace(kErmUri, "!!VR$NOPE$:S$STAGE[2]$;\r\n");
  const Json actions = session.Result("textDocument/codeAction", {{"textDocument", {{"uri", kErmUri}}},
                                                                  {"range", RangeOf(0, 6, 6)},
                                                                  {"context", {{"diagnostics", Json::array()}}}});
  // The size is asserted before anything is indexed, so a missing action ends the test here with
  // the list printed.
  ASSERT_EQ(1u, actions.size()) << actions;
  EXPECT_EQ("Объявить NOPE в quest.txt", actions[0]["title"]);
  EXPECT_EQ("quickfix", actions[0]["kind"]);
  // STAGE = v101 reaches v103 through its index: the next free one is v104.
  EXPECT_EQ((Json{{{"range", RangeOf(3, 0, 0)}, {"newText", "NOPE = v104\r\n"}}}),
            actions[0]["edit"]["changes"][std::string(kTxtUri)]);
  // STAGE is declared, so there is nothing to offer. This request also leaves out context, so the
  // handler has to cope without it.
  EXPECT_EQ(Json::array(), session.Result("textDocument/codeAction",
                                          {{"textDocument", {{"uri", kErmUri}}}, {"range", RangeOf(0, 14, 14)}}));
}

// A register written raw: an action that opens the editor's rename prompt,
// titled in the client's language (Russian when it names none).
TEST(LanguageServerFeatures, OffersToNameARawRegister) {
  // A region after the language makes no difference, as en-GB shows, and a language other than
  // Russian gets English, as uk shows; the Russian title stands for a client that names no locale.
  for (const auto& [locale, title] : std::vector<std::pair<Json, std::string>>{{Json(), "Назвать регистр v402…"},
                                                                               {"ru", "Назвать регистр v402…"},
                                                                               {"en-GB", "Name register v402…"},
                                                                               {"uk", "Name register v402…"}}) {
    Session session(false);
    Json initialize = {{"capabilities", Json::object()}};
    // For the null case the member is left out altogether instead of being sent as null.
    if (!locale.is_null()) initialize["locale"] = locale;
    session.Request("initialize", initialize);
    // The declarations file is in place before the script is opened, so that quest.erm has its
    // other half when the session loads it.
    session.platform.files["/mod/src/quest.txt"] = W(u8"GOLD = v100\r\n");
    // Character 5 is inside the first v402. The register is written twice and v0403 once, yet one
    // action is expected, for the register under the range.
    session.Open(kErmUri, "!!VRv402:S1;!!VRv402:S$GOLD$; !!VRv0403:S1;\r\n");
    const Json actions = session.Result("textDocument/codeAction", {{"textDocument", {{"uri", kErmUri}}},
                                                                    {"range", RangeOf(0, 5, 5)},
                                                                    {"context", {{"diagnostics", Json::array()}}}});
    ASSERT_EQ(1u, actions.size()) << locale << actions;
    EXPECT_EQ(title, actions[0]["title"]) << locale;
    // The title is carried twice, on the action and on the command inside it, and both must be in
    // the client's language.
    EXPECT_EQ(title, actions[0]["command"]["title"]) << locale;
    EXPECT_EQ("refactor.rewrite", actions[0]["kind"]);
    EXPECT_EQ("editor.action.rename", actions[0]["command"]["command"]);
  }
}

#ifndef _WIN32
// A name another pair declares: taking its declaration is preferred over a
// new register, titled in the client's language.
TEST(LanguageServerWorkspace, FixesFromOtherPairs) {
  ModSession session;
  session.Replace(session.quest_erm, "!!VR$HP$:S1;\n");
  // Character 6 is inside HP: the two exclamation marks, VR and the dollar sign fill characters 0
  // to 4.
  const Json asked = {{"textDocument", {{"uri", session.quest_erm}}}, {"range", RangeOf(0, 6, 6)}};
  const Json actions = session.Result("textDocument/codeAction", asked);
  // The order matters as well as the count: taking the existing declaration comes first, the new
  // register second.
  ASSERT_EQ(2u, actions.size()) << actions;
  EXPECT_EQ("Взять HP = v100 из hero.txt", actions[0]["title"]);
  EXPECT_TRUE(actions[0]["isPreferred"]);
  // v100 is GOLD's here and HP's there: the next one no script claims.
  EXPECT_EQ("Объявить HP в quest.txt", actions[1]["title"]);
  EXPECT_FALSE(actions[1]["isPreferred"]);
  EXPECT_EQ("HP = v101\r\n", actions[1]["edit"]["changes"][session.quest_txt][0]["newText"]);

  for (const auto& [locale, title] :
       std::vector<std::pair<Json, std::string>>{{"en-US", "Take HP = v100 from hero.txt"},
                                                 {"ru-RU", "Взять HP = v100 из hero.txt"},
                                                 {"de", "Take HP = v100 from hero.txt"}}) {
    // A new session for each locale, since the locale is fixed at initialize. German stands for a
    // language without titles of its own and gets the English ones.
    ModSession other("workspaceFolders", locale);
    other.Replace(other.quest_erm, "!!VR$HP$:S1;\n");
    const Json offered = other.Result("textDocument/codeAction",
                                      {{"textDocument", {{"uri", other.quest_erm}}}, {"range", RangeOf(0, 6, 6)}});
    ASSERT_FALSE(offered.empty()) << locale;
    EXPECT_EQ(title, offered[0]["title"]) << locale;
  }
}
// GOLD of quest.txt and HP of hero.txt on one register: on the warning, the
// fix moves the name past every register of the workspace; its uses stay.
TEST(LanguageServerWorkspace, MovesACollidingNameToAFreeRegister) {
  // The extra script uses v101 raw, with no name for it. It still counts as taken, so the fix has
  // to go on to v102.
  ModSession session("workspaceFolders", Json(), {{"old.erm", "!!VRv101:S1;\n"}});
  // GOLD and HP both sit on v100, which gives quest.txt its one warning; the fix below depends on
  // it.
  ASSERT_EQ(1u, session.Warnings(session.quest_txt).size());
  const Json asked = {{"textDocument", {{"uri", session.quest_txt}}},
                      {"range", RangeOf(0, 1, 1)},
                      {"context", {{"diagnostics", Json::array()}}}};
  const Json actions = session.Result("textDocument/codeAction", asked);
  ASSERT_EQ(1u, actions.size()) << actions;
  EXPECT_EQ("Перенести GOLD на свободный регистр v102", actions[0]["title"]);
  EXPECT_TRUE(actions[0]["isPreferred"]);
  // In "GOLD = v100" the register fills characters 7 to 10, so the edit spans 7 to 11 and leaves
  // the name alone. Scripts refer to GOLD by name and need no edit.
  EXPECT_EQ((Json{{session.quest_txt, {{{"range", RangeOf(0, 7, 11)}, {"newText", "v102"}}}}}),
            actions[0]["edit"]["changes"]);
  // Nothing to move away from the warning, nor in a file of no warning.
  EXPECT_EQ(Json::array(), session.Result("textDocument/codeAction", {{"textDocument", {{"uri", session.quest_txt}}},
                                                                      {"range", RangeOf(1, 0, 0)}}));
  EXPECT_EQ(Json::array(), session.Result("textDocument/codeAction", {{"textDocument", {{"uri", session.quest_erm}}},
                                                                      {"range", RangeOf(0, 1, 1)}}));

  // Applies the fix by hand. The warning must go from hero.txt too, although that file was not
  // touched.
  session.Open(session.quest_txt, "GOLD = v102\r\n");
  EXPECT_TRUE(session.Warnings(session.quest_txt).empty());
  EXPECT_TRUE(session.Warnings(session.hero_txt).empty());

  // Without old.erm nothing claims v101, so the same fix now offers it. The range covers the whole
  // name instead of a bare cursor position.
  ModSession english("workspaceFolders", "en-GB");
  const Json offered = english.Result("textDocument/codeAction",
                                      {{"textDocument", {{"uri", english.quest_txt}}}, {"range", RangeOf(0, 0, 4)}});
  ASSERT_EQ(1u, offered.size()) << offered;
  EXPECT_EQ("Move GOLD to the free register v101", offered[0]["title"]);
}
#endif

}  // namespace
}  // namespace varnel
