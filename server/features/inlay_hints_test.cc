/*
 * Drives the hint request through a whole server session and compares complete answers, so the
 * order of the hints is checked as well. The cases build on one session: the pair's files are
 * replaced halfway, and the setting is turned off after that. A second session starts with the
 * setting already off.
 */
#include "server/features/inlay_hints.h"

#include <gtest/gtest.h>

#include "server_session.h"

namespace varnel {
namespace {

// After each reference, what it becomes; only in the script, only in the
// range asked, and not when the setting turns them off.
TEST(LanguageServerFeatures, ShowsWhatEachReferenceBecomes) {
  PairSession session;
  const auto hint = [](int line, int character, std::string label) {
    return Json{{"position", {{"line", line}, {"character", character}}}, {"label", label}, {"paddingLeft", true}};
  };
  const Json all = session.Result("textDocument/inlayHint", {{"textDocument", {{"uri", kErmUri}}}});
  EXPECT_EQ(
      (Json{hint(0, 10, "v100"), hint(1, 18, "v103"), hint(1, 25, "Сэр"), hint(3, 10, "v130"), hint(3, 18, "v100")}),
      all);
  const Json line = session.Result(
      "textDocument/inlayHint",
      {{"textDocument", {{"uri", kErmUri}}},
       {"range", {{"start", {{"line", 1}, {"character", 0}}}, {"end", {{"line", 2}, {"character", 0}}}}}});
  EXPECT_EQ((Json{hint(1, 18, "v103"), hint(1, 25, "Сэр")}), line);
  EXPECT_EQ(Json::array(), session.Result("textDocument/inlayHint", {{"textDocument", {{"uri", kTxtUri}}}}));

  // A long constant shows its first line shortened, an empty one its quotes.
  session.platform.files["/mod/src/quest.txt"] =
      W(u8"(LONG) = 'Длинный текст, которому нет конца и края\r\nвторая'\r\n(NONE) = ''\r\n");
  // The names end at characters 6 and 12, where the hints are expected. $X$ is not declared in the
  // new text and gets none.
  session.Replace(kErmUri, "(LONG)(NONE) $X$\r\n");
  // The first 30 characters end inside a word, after "нет ко", and the dots follow at once.
  EXPECT_EQ((Json{hint(0, 6, "Длинный текст, которому нет ко..."), hint(0, 12, "\"\"")}),
            session.Result("textDocument/inlayHint", {{"textDocument", {{"uri", kErmUri}}}}));

  session.Notify("workspace/didChangeConfiguration", {{"settings", {{"varnel", {{"inlayHints", false}}}}}});
  EXPECT_EQ(Json::array(), session.Result("textDocument/inlayHint", {{"textDocument", {{"uri", kErmUri}}}}));
  // The setting also has to work from the initialization options, with no later configuration
  // change.
  Session off(false);
  off.Request("initialize", {{"capabilities", Json::object()}, {"initializationOptions", {{"inlayHints", false}}}});
  off.platform.files["/mod/src/quest.txt"] = W(u8"GOLD = v100\r\n");
  off.Open(kErmUri, "$GOLD$");
  EXPECT_EQ(Json::array(), off.Result("textDocument/inlayHint", {{"textDocument", {{"uri", kErmUri}}}}));
}

}  // namespace
}  // namespace varnel
