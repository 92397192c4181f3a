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

}  // namespace
}  // namespace varnel
