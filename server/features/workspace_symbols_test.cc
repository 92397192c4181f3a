#include "server/features/workspace_symbols.h"

#include <gtest/gtest.h>

#include "server_session.h"

namespace varnel {
namespace {

#ifndef _WIN32
// The names of every pair, closed ones too, where they are declared.
TEST(LanguageServerWorkspace, FindsTheNamesOfEveryPair) {
  ModSession session("workspaceFolders", Json(),
                     {{"src/town.txt", W("(ЗАМОК) = 'Крепость'\r\nHOPE = y1\r\n")}, {"src/town.erm", "\n"}});
  const auto names = [&](const std::string& query) {
    std::vector<std::string> found;
    for (const Json& symbol : session.Result("workspace/symbol", {{"query", query}})) {
      found.push_back(symbol["name"].get<std::string>() + " " + symbol["containerName"].get<std::string>());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ((std::vector<std::string>{"GOLD v100", "HOPE y1", "HP v100", "ЗАМОК Крепость"}), names(""));
  EXPECT_EQ((std::vector<std::string>{"HOPE y1", "HP v100"}), names("hp"));
  EXPECT_EQ((std::vector<std::string>{"ЗАМОК Крепость"}), names("зам"));

  const Json hp = session.Result("workspace/symbol", {{"query", "HP"}});
  ASSERT_EQ(2u, hp.size()) << hp;
  EXPECT_EQ((Json{{"name", "HP"},
                  {"kind", 13},
                  {"location", {{"uri", session.hero_txt}, {"range", RangeOf(0, 0, 2)}}},
                  {"containerName", "v100"}}),
            hp[0]);
  EXPECT_EQ(14, session.Result("workspace/symbol", {{"query", "замок"}})[0]["kind"]);
}

// A name in an open document is placed in the editor's text: a character
// the code page lacks counts as the editor counts it.
TEST(LanguageServerWorkspace, PlacesANameInTheEditorsText) {
  ModSession session;
  session.Replace(session.quest_erm, "!!IF:M^\xF0\x9F\x98\x80^;~TMP = v7\n");
  const Json found = session.Result("workspace/symbol", {{"query", "TMP"}});
  ASSERT_EQ(1u, found.size()) << found;
  EXPECT_EQ((Json{{"uri", session.quest_erm}, {"range", RangeOf(0, 12, 15)}}), found[0]["location"]);
}
#endif

}  // namespace
}  // namespace varnel
