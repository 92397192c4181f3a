#include "server/features/definition.h"

#include <gtest/gtest.h>

#include "server_session.h"

namespace varnel {
namespace {

// A declared name and a script-local one, each to its declaration.
TEST(LanguageServerFeatures, GoesToTheDeclaration) {
  PairSession session;
  const Json definition = session.Result("textDocument/definition", Session::At(kErmUri, 0, 6));
  EXPECT_EQ((Json{{"uri", kTxtUri}, {"range", RangeOf(1, 0, 4)}}), definition);
  const Json local = session.Result("textDocument/definition", Session::At(kErmUri, 3, 6));
  EXPECT_EQ((Json{{"uri", kErmUri}, {"range", RangeOf(2, 1, 5)}}), local);
  EXPECT_EQ(Json(nullptr), session.Result("textDocument/definition", Session::At(kErmUri, 0, 1)));
}

}  // namespace
}  // namespace varnel
