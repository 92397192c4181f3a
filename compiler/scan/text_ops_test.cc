/*
 * Checks the byte tables, integer parsing and small text helpers against fixed expectations. The
 * upper-casing test walks all 256 byte values, while the fold test compares chosen letter pairs.
 * ParseInteger is driven by one table of texts and results, where nullopt marks a refused text.
 */
#include "compiler/scan/text_ops.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(UpperName, ChangesOnlyLatinAndRussianSmallLetters) {
  for (int b = 0; b < 256; ++b) {
    int expected = b;
    if ((b >= 'a' && b <= 'z') || b >= 224) expected = b - 32;
    if (b == 184) expected = 168;
    std::string text(1, static_cast<char>(b));
    UpperName(text);
    // The cast matters where char is signed: byte 0xC0 would read as -64 there and not equal 192.
    EXPECT_EQ(expected, static_cast<unsigned char>(text[0])) << b;
  }
}

TEST(FoldByte, JoinsEveryCasedPairOfTheCodePage) {
  // Small and capital letters beyond a-z, а-я and ё that UpperName leaves.
  const std::string small = "\x83\x90\x9A\x9C\x9D\x9E\x9F\xA2\xB3\xB4\xBA\xBC\xBE\xBF\xB8";
  const std::string capital = "\x81\x80\x8A\x8C\x8D\x8E\x8F\xA1\xB2\xA5\xAA\xA3\xBD\xAF\xA8";
  for (std::size_t i = 0; i < small.size(); ++i) {
    // Both sides are folded, so a pair only has to meet in one byte. Letters are paired by index,
    // so the two strings must keep the same order.
    EXPECT_EQ(FoldByte(static_cast<unsigned char>(capital[i])), FoldByte(static_cast<unsigned char>(small[i])));
  }
  // Bytes that are not letter pairs stay apart: µ, «, digits, "_", NBSP.
  for (const int b : {0xB5, 0xAB, 0xBB, 0x30, 0x5F, 0xA0, 0x98}) EXPECT_EQ(b, FoldByte(static_cast<unsigned char>(b)));
  EXPECT_NE(FoldByte('A'), FoldByte(0xC0));  // Latin A and Cyrillic А differ
}

TEST(ParseInteger, AcceptsDecimalAndHexadecimal) {
  // Leading spaces are skipped but a tab is refused, and a NUL ends the text, so "12\0xyz" gives
  // 12. Hexadecimal may fill all 32 bits: $FFFFFFFF is -1, and -$80000000 comes back as INT32_MIN.
  const struct {
    std::string text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"0", 0},
      {"-0", 0},
      {"00012", 12},
      {"999999999", 999999999},
      {"1234567890", 1234567890},
      {"1/", std::nullopt},
      {"9:", std::nullopt},
      {"  7", 7},
      {"+7", 7},
      {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"21474836470", std::nullopt},
      {"$1F", 31},
      {"x1f", 31},
      {"X10", 16},
      {"0x10", 16},
      {"0X10", 16},
      {"$FFFFFFFF", -1},
      {"-$10", -16},
      {"$80000000", INT32_MIN},
      {"-$80000000", INT32_MIN},
      {"$0FFFFFFFF", -1},
      {"$1FFFFFFFF", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"-", std::nullopt},
      {"- 5", std::nullopt},
      {"12 ", std::nullopt},
      {"1-", std::nullopt},
      {"--1", std::nullopt},
      {"\t1", std::nullopt},
      {"$G", std::nullopt},
      {std::string("12\0xyz", 6), 12},
      {std::string("\0", 1), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, ParseInteger(c.text)) << c.text;
}

TEST(TextOps, TrimStripFormat) {
  // The explicit length 6 keeps the trailing NUL in the string, so trimming it is tested too.
  EXPECT_EQ("A B", TrimBlanks(std::string("\t A B\0", 6)));
  EXPECT_EQ("", TrimBlanks(" \r\n\t"));
  // Every CR goes, not just one before a line feed.
  EXPECT_EQ("\n", StripCR("\r\n\r\r"));
  EXPECT_EQ("abc", StripCR("abc"));
  EXPECT_EQ("0", FormatInt32(0));
  EXPECT_EQ("-5", FormatInt32(-5));
  EXPECT_EQ("-2147483648", FormatInt32(INT32_MIN));
  EXPECT_EQ("2147483647", FormatInt32(INT32_MAX));
}

}  // namespace
}  // namespace varnel
