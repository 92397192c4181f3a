/*
 * Checks the Windows-1251 conversions at compile time and at run time, in both directions,
 * including the characters that have no counterpart.
 */
#include "text/cp1251.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(Cp1251, LiteralIsConvertedAtCompileTime) {
  static constexpr Cp1251Literal kText = u8"Ёж ёж №1 \r\n";
  EXPECT_EQ(std::string_view("\xA8\xE6 \xB8\xE6 \xB9"
                             "1 \r\n"),
            kText.view());
}

TEST(Cp1251, EveryByteRoundTripsThroughUtf8ButTheUndefinedOne) {
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    // This byte can't round-trip: it becomes U+FFFD, which would come back as "?".
    if (b == 0x98) {
      EXPECT_EQ("\xEF\xBF\xBD", Cp1251ToUtf8(byte));  // U+FFFD
      continue;
    }
    EXPECT_EQ(byte, Utf8ToCp1251(Cp1251ToUtf8(byte))) << b;
  }
  EXPECT_EQ("\xD0\x81\xE2\x84\x96", Cp1251ToUtf8("\xA8\xB9"));  // Ё №
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // The three bytes decode as one character, hence a single "?".
  EXPECT_EQ("a?b", Utf8ToCp1251("a\xE4\xB8\xAD"
                                "b"));  // a CJK character
}

}  // namespace
}  // namespace varnel
