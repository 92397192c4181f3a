/*
 * Checks the hand-written string escaping against fixed texts and against the JSON library's own
 * output, so the two can't drift apart unnoticed.
 */
#include "server/protocol/json_text.h"

#include <gtest/gtest.h>

#include "server/protocol/json_rpc.h"

namespace varnel {
namespace {

TEST(AppendJsonString, EscapesAsTheJsonLibraryDoes) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"", R"("")"},
      {"GOLD", R"("GOLD")"},
      {"a\"b\\c/d", R"("a\"b\\c/d")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string_view("\0\x01\x1F\x7F", 4), "\"\\u0000\\u0001\\u001f\x7F\""},
      {"\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80\""},  // Ж € 😀 as they are
  };
  for (const auto& c : cases) {
    // Starting from "x" shows that the text is appended, not assigned; substr(1) drops it again
    // below.
    std::string out = "x";
    AppendJsonString(out, c.in);
    EXPECT_EQ("x" + std::string(c.out), out) << c.in;
    EXPECT_EQ(SerializeJson(Json(std::string(c.in))), out.substr(1)) << c.in;
  }
}

TEST(AppendJsonString, ReplacesMalformedUtf8) {
  std::string out;
  // 0xFF gives one replacement character, the cut-off sequence E2 82 gives one more, and the "z"
  // after it survives.
  AppendJsonString(out, "a\xFF\xE2\x82z");
  EXPECT_EQ("\"a\xEF\xBF\xBD\xEF\xBF\xBDz\"", out);
}

}  // namespace
}  // namespace varnel
