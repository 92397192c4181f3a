/*
 * Runs ParseTypedValue over a table of accepted and refused texts, where an expected kind of 0
 * means refusal.
 */
#include "compiler/decl/typed_value.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(ParseTypedValue, SplitsKindAndNumber) {
  const struct {
    std::string text;
    unsigned char kind;
    std::int32_t number;
    std::string number_text;
  } cases[] = {
      {"v25", 'v', 25, "25"},
      {"v 5", 'v', 5, " 5"},
      {"vx1F", 'v', 31, "x1F"},
      {"y-2147483648", 'y', INT32_MIN, "-2147483648"},
      {"z007", 'z', 7, "007"},
      {"", 0, 0, ""},
      {"v", 0, 0, ""},
      {"v2147483648", 0, 0, ""},
      {"v12 ", 0, 0, ""},
      {std::string("\0"
                   "5",
                   2),
       0, 0, ""},
  };
  for (const auto& c : cases) {
    // Text views c.text, which outlives it here. In the last row "5" does parse, but the NUL kind
    // byte itself reads as invalid.
    const TVar value = ParseTypedValue(c.text);
    EXPECT_EQ(c.kind, value.Kind) << c.text;
    if (c.kind != 0) {
      EXPECT_EQ(c.number, value.Number) << c.text;
      EXPECT_EQ(c.number_text, value.Text) << c.text;
    }
  }
}

}  // namespace
}  // namespace varnel
