/*
 * Checks the outline of quest.txt as the client receives it: names, kinds, details and name
 * ranges.
 */
#include "server/features/document_symbols.h"

#include <gtest/gtest.h>

#include "server_session.h"

namespace varnel {
namespace {

TEST(LanguageServerFeatures, OutlinesTheDeclarationsOfAFile) {
  PairSession session;
  const Json symbols = session.Result("textDocument/documentSymbol", {{"textDocument", {{"uri", kTxtUri}}}});
  ASSERT_EQ(3u, symbols.size()) << symbols;
  EXPECT_EQ("HERO", symbols[0]["name"]);
  EXPECT_EQ(14, symbols[0]["kind"]);
  EXPECT_EQ("Сэр", symbols[0]["detail"]);
  EXPECT_EQ(RangeOf(2, 0, 5), symbols[2]["selectionRange"]);
}

// A long constant's text is cut between letters, never inside one.
TEST(LanguageServerFeatures, ShortensAnOutlinesDetailBetweenLetters) {
  Session session;
  // 0xC6 is Ж in Windows-1251: one byte here, two in the UTF-8 answer. Of the 70 letters 60 must
  // stay, so a limit counted in UTF-8 bytes would keep only 30.
  session.platform.files["/mod/src/quest.txt"] = W(u8"(TALE) = '") + std::string(70, '\xC6') + "'\r\n";
  // Only the script is opened; the outline asked for is that of the closed quest.txt.
  session.Open(kErmUri, "!!IF:M^(TALE)^;\r\n");
  const Json symbols = session.Result("textDocument/documentSymbol", {{"textDocument", {{"uri", kTxtUri}}}});
  ASSERT_EQ(1u, symbols.size()) << symbols;
  std::string letters;
  for (int i = 0; i < 60; ++i) letters += "Ж";
  EXPECT_EQ(letters + "...", symbols[0]["detail"]);
}

}  // namespace
}  // namespace varnel
