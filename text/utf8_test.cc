#include "text/utf8.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(ReplaceInvalidUtf8, ReplacesEachMalformedSequence) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80", "\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80"},  // Ж € 😀
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
      {"\xD0", "\xEF\xBF\xBD"},                                                  // cut at the end
      {"\xD0x", "\xEF\xBF\xBDx"},
      // The start of a valid sequence cut short is one malformed sequence.
      {"\xE2\x82x\xF0\x9F\x98", "\xEF\xBF\xBDx\xEF\xBF\xBD"},
      {std::string_view("\0", 1), std::string_view("\0", 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.out, ReplaceInvalidUtf8(c.in)) << c.in;
    EXPECT_EQ(c.in == c.out, IsValidUtf8(c.in)) << c.in;
  }
}

}  // namespace
}  // namespace varnel
