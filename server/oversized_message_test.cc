#include "server/oversized_message.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

// The fields are found wherever the body puts them, in any order and
// spacing, and only at their own place: the same names deeper down, inside
// strings or as values are something else.
TEST(OversizedMessageReader, FindsTheIdMethodAndUriOnly) {
  const struct {
    std::string_view body, id, method, uri;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":12,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///a.erm"}}})",
       "12", R"("textDocument/hover")", R"("file:///a.erm")"},
      {R"({ "params" : { "textDocument" : { "text" : "\"id\":5 }}", "uri" : "file:///b\"c.erm" } } , "id" : "x\\y" })",
       R"("x\\y")", "", R"("file:///b\"c.erm")"},
      {R"({"id":-3e2,"method":"m"})", "-3e2", R"("m")", ""},
      {R"({"id":null})", "null", "", ""},
      // Not at their place.
      {R"({"params":{"id":1,"uri":"u","textDocument":[{"uri":"v"}],"x":{"textDocument":{"uri":"w"}}}})", "", "", ""},
      {R"([{"id":1}])", "", "", ""},
      {R"({"a":{"b":{"c":{"d":{"e":["id","}"]}}}},"id":true})", "true", "", ""},
      {R"({"method":"id","x":"method"})", "", R"("id")", ""},
      // Cut off: what came before stands.
      {R"({"id":4,"params":{"textDocument":{"text":"abc)", "4", "", ""},
  };
  for (const auto& c : cases) {
    // Whole, and byte by byte.
    for (const bool bytewise : {false, true}) {
      OversizedMessageReader reader;
      if (bytewise) {
        for (const char byte : c.body) reader.Feed(std::string_view(&byte, 1));
      } else {
        reader.Feed(c.body);
      }
      const OversizedMessage read = reader.Finish(c.body.size());
      EXPECT_EQ(c.id, read.Id) << c.body;
      EXPECT_EQ(c.method, read.Method) << c.body;
      EXPECT_EQ(c.uri, read.Uri) << c.body;
      EXPECT_EQ(c.body.size(), read.Length);
    }
  }
}

// A value too long to be a real id or URI is dropped, not kept growing.
TEST(OversizedMessageReader, DropsAValueTooLongToBeOne) {
  OversizedMessageReader reader;
  reader.Feed(R"({"id":")" + std::string(1 << 20, 'i') + R"(","method":"m"})");
  const OversizedMessage read = reader.Finish(0);
  EXPECT_EQ("", read.Id);
  EXPECT_EQ(R"("m")", read.Method);
}

}  // namespace
}  // namespace varnel
