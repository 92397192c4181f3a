#include "text/win32_wide.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace varnel {
namespace {

// The lengths differ between the two forms, so a size taken from the wrong
// side shows.
TEST(Win32Wide, ConvertsBothWaysInTheGivenCodePage) {
  struct Case {
    unsigned code_page;
    std::string bytes;
    std::wstring text;
  };
  const Case cases[] = {
      {1251, "", L""},
      {1251,
       "\xD4\xE0\xE9\xEB \xB9"
       "1",
       L"Файл №1"},
      {CP_UTF8, "", L""},
      {CP_UTF8,
       "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB \xE2\x84\x96"
       "1 \xF0\x9F\x98\x80",
       L"Файл №1 \U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, Widen(c.bytes, c.code_page)) << c.code_page << " " << c.bytes;
    EXPECT_EQ(c.bytes, Narrow(c.text, c.code_page)) << c.code_page << " " << c.bytes;
  }
}

}  // namespace
}  // namespace varnel
