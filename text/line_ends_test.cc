#include "text/line_ends.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(WithLfLineEnds, DropsOnlyTheCrOfCrLf) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb", "a\rb"},                        // a lone CR is no line end here
      {"a\r\r\nb", "a\r\nb"},                  // only the CR next to the LF goes
      {"\n\r", "\n\r"},                        // LF then CR is no CR LF
      {"end\r", "end\r"},                      // a CR at the very end
      {"\xD0\x96\r\n\xC6", "\xD0\x96\n\xC6"},  // UTF-8 or Windows-1251 around it
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, WithLfLineEnds(c.in)) << c.in;
}

}  // namespace
}  // namespace varnel
