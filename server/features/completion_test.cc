/*
 * Types into an open script through incremental changes and checks which names are offered at the
 * cursor and what text accepting one would replace.
 */
#include "server/features/completion.h"

#include <gtest/gtest.h>

#include "server_session.h"

namespace varnel {
namespace {

TEST(LanguageServerFeatures, CompletesDeclaredAndLocalNames) {
  PairSession session;
  session.Notify("textDocument/didChange", {{"textDocument", {{"uri", kErmUri}, {"version", 2}}},
                                            {"contentChanges", {{{"range", RangeOf(3, 0, 0)}, {"text", "!!VR$"}}}}});
  // Character 5 is right after the dollar sign of the inserted "!!VR$".
  const Json items = session.Result("textDocument/completion", Session::At(kErmUri, 3, 5));
  std::map<std::string, Json> by_label;
  for (const Json& item : items) by_label[item["label"]] = item;
  ASSERT_TRUE(by_label.count("GOLD") && by_label.count("PAID") && by_label.count("STAGE")) << items;
  EXPECT_FALSE(by_label.count("HERO"));
  EXPECT_EQ("v100", by_label["GOLD"]["detail"]);
  EXPECT_EQ("v130", by_label["PAID"]["detail"]);
  // Nothing of the name is typed yet, so the range is empty, and the inserted text brings the
  // closing dollar sign.
  EXPECT_EQ((Json{{"range", RangeOf(3, 5, 5)}, {"newText", "GOLD$"}}), by_label["GOLD"]["textEdit"]);
  // What is typed of the name is replaced, in the editor's units.
  session.Notify("textDocument/didChange", {{"textDocument", {{"uri", kErmUri}, {"version", 3}}},
                                            {"contentChanges", {{{"range", RangeOf(3, 5, 5)}, {"text", "g"}}}}});
  const Json typed = session.Result("textDocument/completion", Session::At(kErmUri, 3, 6));
  ASSERT_EQ(1u, typed.size()) << typed;
  // The lower-case g matches GOLD, and the range 5 to 6 covers it so that it is overwritten.
  EXPECT_EQ((Json{{"range", RangeOf(3, 5, 6)}, {"newText", "GOLD$"}}), typed[0]["textEdit"]);
}

}  // namespace
}  // namespace varnel
