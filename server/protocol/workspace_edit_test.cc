#include "server/protocol/workspace_edit.h"

#include <gtest/gtest.h>

#include "test_text.h"

namespace varnel {
namespace {

// Edits of both files, each under its file's URI in the order given, the
// new text in UTF-8, positions in each file's own lines.
TEST(WorkspaceEdit, GroupsTheEditsByFile) {
  StoredPair pair;
  pair.Uris = {"file:///mod/quest.txt", "file:///mod/quest.erm", true};
  pair.Texts = {std::make_shared<Cp1251Text>(DiskText("GOLD = v100\r\n")),
                std::make_shared<Cp1251Text>(DiskText("!!VR$GOLD$:S1;\r\n!!VR$GOLD$:S2;\r\n"))};
  const std::vector<TextEdit> edits = {
      {PairFile::Script, {5, 9}, W(u8"ЗОЛОТО")},
      {PairFile::Declarations, {0, 4}, W(u8"ЗОЛОТО")},
      {PairFile::Script, {21, 25}, W(u8"ЗОЛОТО")},
  };
  const Json edit = Json::parse(WorkspaceEditJson(pair, edits, PositionEncoding::Utf16).Text);
  const auto at = [](int line, int start, int end) {
    return Json{{"start", {{"line", line}, {"character", start}}}, {"end", {{"line", line}, {"character", end}}}};
  };
  EXPECT_EQ(
      (Json{{"changes",
             {{"file:///mod/quest.txt", {{{"newText", "ЗОЛОТО"}, {"range", at(0, 0, 4)}}}},
              {"file:///mod/quest.erm",
               {{{"newText", "ЗОЛОТО"}, {"range", at(0, 5, 9)}}, {{"newText", "ЗОЛОТО"}, {"range", at(1, 5, 9)}}}}}}}),
      edit);
  EXPECT_EQ((Json{{"changes", Json::object()}}),
            Json::parse(WorkspaceEditJson(pair, {}, PositionEncoding::Utf16).Text));
}

}  // namespace
}  // namespace varnel
