#include "server/features/references.h"

#include <gtest/gtest.h>

#include "server_session.h"

namespace varnel {
namespace {

TEST(LanguageServerFeatures, FindsReferences) {
  PairSession session;
  Json params = Session::At(kErmUri, 0, 6);
  params["context"] = {{"includeDeclaration", false}};
  const Json uses = session.Result("textDocument/references", params);
  EXPECT_EQ((Json{{{"uri", kErmUri}, {"range", RangeOf(0, 5, 9)}}, {{"uri", kErmUri}, {"range", RangeOf(3, 13, 17)}}}),
            uses);
  params["context"] = {{"includeDeclaration", true}};
  const Json with_declaration = session.Result("textDocument/references", params);
  ASSERT_EQ(3u, with_declaration.size()) << with_declaration;
  EXPECT_EQ((Json{{"uri", kTxtUri}, {"range", RangeOf(1, 0, 4)}}), with_declaration[0]);
}

#ifndef _WIN32
// A name on a register every script shares: the register's other names and
// raw uses in the whole workspace, closed files included; a register of a
// trigger stays the pair's own.
TEST(LanguageServerWorkspace, FindsTheUsesOfARegisterInEveryScript) {
  ModSession session("workspaceFolders", Json(),
                     {{"old.erm", "!!VRv100:S2; ^v100^\n!!VRv1000:S1;\n"},
                      {"src/town.txt", "ARMY[4] = v98\r\nI = y1\r\n"},
                      {"src/town.erm", "!!VR$ARMY[2]$:S$ARMY[3]$;\n!!VR$I$:S1;\n"}});
  session.Replace(session.quest_erm, "!!VR$GOLD$:S1;\n!!VRv100:S$GOLD$;~J = y1\n!!VR$J$:S1;\n");
  const auto uses = [&](int line, int character) {
    std::vector<std::string> found;
    for (const Json& use : session.Result("textDocument/references", Session::At(session.quest_erm, line, character))) {
      const std::string uri = use["uri"];
      found.push_back(uri.substr(uri.rfind('/') + 1) + ":" + use["range"]["start"]["line"].dump() + ":" +
                      use["range"]["start"]["character"].dump() + "-" + use["range"]["end"]["character"].dump());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> v100 = {"hero.erm:0:5-7",  "hero.txt:0:0-2",    "old.erm:0:4-8",
                                         "quest.erm:0:5-9", "quest.erm:1:11-15", "quest.erm:1:4-8",
                                         "quest.txt:0:0-4", "town.erm:0:5-9",    "town.txt:0:0-4"};
  EXPECT_EQ(v100, uses(0, 6));                                                                // GOLD
  EXPECT_EQ(v100, uses(1, 5));                                                                // a raw v100
  EXPECT_EQ((std::vector<std::string>{"quest.erm:1:18-19", "quest.erm:2:5-6"}), uses(2, 5));  // J = y1
  // Each place once: the answer's own files are named by the editor's URIs.
  const Json answer = session.Result("textDocument/references", Session::At(session.quest_erm, 0, 6));
  EXPECT_EQ(session.quest_erm, answer[1]["uri"]) << answer;
}
#endif

}  // namespace
}  // namespace varnel
