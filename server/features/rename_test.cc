/*
 * Checks both kinds of rename through a server session: giving a raw register a name, and renaming
 * a declared one. Each test reuses its request with other names, since a rename only returns an
 * edit and leaves the session's text as it was.
 */
#include "server/features/rename.h"

#include <gtest/gtest.h>

#include "server_session.h"

namespace varnel {
namespace {

// A raw register of the script: the rename declares the name and uses it
// everywhere, refused when the pair would not compile or its output would
// change.
TEST(LanguageServerFeatures, NamesARawRegister) {
  PairSession session;
  session.Replace(kErmUri, "!!VRv402:S1;!!VRv402:S$GOLD$; !!VRv0403:S1;\r\n");
  Json params = Session::At(kErmUri, 0, 5);
  params["newName"] = "TAX";
  const Json edit = session.Result("textDocument/rename", params);
  EXPECT_EQ((Json{{{"range", RangeOf(3, 0, 0)}, {"newText", "TAX = v402\r\n"}}}),
            edit["changes"][std::string(kTxtUri)]);
  // Both v402 are replaced, at characters 4 to 8 and 16 to 20.
  EXPECT_EQ((Json{{{"range", RangeOf(0, 4, 8)}, {"newText", "$TAX$"}},
                  {{"range", RangeOf(0, 16, 20)}, {"newText", "$TAX$"}}}),
            edit["changes"][std::string(kErmUri)]);

  params["newName"] = "GOLD";
  EXPECT_NE(std::string::npos,
            session.Request("textDocument/rename", params)["error"]["message"].get<std::string>().find(
                "С этим именем пара не компилируется: "));
  // Character 35 lies in v0403, which begins at 34. It is written with a leading zero, and the
  // refusal says that the output would change.
  Json zeros = Session::At(kErmUri, 0, 35);
  zeros["newName"] = "TAX";
  EXPECT_EQ("Вывод компилятора изменился бы: регистр не переименован",
            session.Request("textDocument/rename", zeros)["error"]["message"]);
}

TEST(LanguageServerFeatures, RenamesAcrossThePairOrRefuses) {
  PairSession session;
  Json params = Session::At(kErmUri, 0, 6);
  params["newName"] = "TREASURE";
  const Json edit = session.Result("textDocument/rename", params);
  EXPECT_EQ((Json{{{"range", RangeOf(1, 0, 4)}, {"newText", "TREASURE"}}}), edit["changes"][std::string(kTxtUri)]);
  EXPECT_EQ(2u, edit["changes"][std::string(kErmUri)].size()) << edit;
  params["newName"] = "STAGE";
  EXPECT_EQ(-32803, session.Request("textDocument/rename", params)["error"]["code"]);
  // An emoji has no place in Windows-1251, so it fails in the conversion of the name.
  params["newName"] = "\xF0\x9F\x98\x80";
  EXPECT_EQ(-32803, session.Request("textDocument/rename", params)["error"]["code"]);
}

}  // namespace
}  // namespace varnel
