/*
 * Checks hover texts and ranges, first for one pair alone, then in a workspace where hero.txt
 * claims v100 as well as quest.txt.
 */
#include "server/features/hover.h"

#include <gtest/gtest.h>

#include "server_session.h"

namespace varnel {
namespace {

TEST(LanguageServerFeatures, HoversOnAReference) {
  PairSession session;
  // Character 11 lies inside $STAGE[2]$; the range must cover the whole reference, 8 to 18, with
  // its index and both dollar signs.
  const Json hover = session.Result("textDocument/hover", Session::At(kErmUri, 1, 11));
  EXPECT_EQ("```\n$STAGE[2]$ \u2192 v103\n```\nОбъявлено: quest.txt, строка 3", hover["contents"]["value"]) << hover;
  EXPECT_EQ(RangeOf(1, 8, 18), hover["range"]);
  // The cursor is on "!!", neither a reference nor a declared name.
  EXPECT_EQ(Json(nullptr), session.Result("textDocument/hover", Session::At(kErmUri, 0, 1)));
}

#ifndef _WIN32
// Hover: what the reference becomes, where it is declared, then who else
// in the workspace claims its register; an index moves the register.
TEST(LanguageServerWorkspace, HoverNamesWhoElseClaimsTheRegister) {
  ModSession session;
  // $GOLD$ takes characters 4 to 10 and $GOLD[1]$ 12 to 21, so the hovers at 6 and 14 fall in
  // different references.
  session.Replace(session.quest_erm, "!!VR$GOLD$:S$GOLD[1]$;\n");
  const std::string hover =
      session.Result("textDocument/hover", Session::At(session.quest_erm, 0, 6))["contents"]["value"];
  // The text is checked by its head and its end, since the temporary folder's path stands between
  // them.
  const std::string head = "```\n$GOLD$ \u2192 v100\n```\nОбъявлено: quest.txt, строка 1\n\nТакже занят: HP в ";
  EXPECT_EQ(head, hover.substr(0, head.size())) << hover;
  EXPECT_TRUE(hover.ends_with("/mod/src/hero.txt, строка 1")) << hover;
  const std::string indexed =
      session.Result("textDocument/hover", Session::At(session.quest_erm, 0, 14))["contents"]["value"];
  // Compared whole: hero.txt claims v100 but not v101, so no further paragraph may follow.
  EXPECT_EQ("```\n$GOLD[1]$ \u2192 v101\n```\nОбъявлено: quest.txt, строка 1", indexed);
}

TEST(LanguageServerWorkspace, HoversOnADeclaration) {
  ModSession session;
  // On the declaration itself too.
  session.Open(session.quest_txt, "GOLD = v100\r\n");
  // Character 1 is inside the name GOLD; the register looked up is v100 itself, without an index.
  const std::string hover =
      session.Result("textDocument/hover", Session::At(session.quest_txt, 0, 1))["contents"]["value"];
  EXPECT_NE(std::string::npos, hover.find("\n\nТакже занят: HP в ")) << hover;
  EXPECT_TRUE(hover.ends_with("hero.txt, строка 1")) << hover;
}
#endif

}  // namespace
}  // namespace varnel
