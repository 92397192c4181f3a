#include "server/protocol/shown_text.h"

#include <gtest/gtest.h>

#include "test_text.h"

namespace varnel {
namespace {

TEST(ShownText, ShowsWindows1251AsTheEditorDoes) {
  const struct {
    std::string cp1251;
    std::size_t limit;
    std::string shown;
  } cases[] = {
      {W(u8"Сэр\r\nдва"), 100, "Сэр\nдва"},  // CR LF ends a line as LF
      {W(u8"ЖЖЖЖ"), 4, "ЖЖЖЖ"},
      {W(u8"ЖЖЖЖЖ"), 4, "ЖЖЖЖ..."},  // cut between letters, never inside one
      {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, Shortened(c.cp1251, c.limit)) << c.shown;
  EXPECT_EQ("Символа «\xF0\x9F\x98\x80» (U+1F600) нет в кодировке Windows-1251: игра не сможет его показать",
            ForeignMessage(U'\U0001F600'));
  EXPECT_EQ("Символа «\xC5\x91» (U+0151) нет в кодировке Windows-1251: игра не сможет его показать",
            ForeignMessage(U'\u0151'));
}

}  // namespace
}  // namespace varnel
