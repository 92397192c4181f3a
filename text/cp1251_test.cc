#include "text/cp1251.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// The reverse table holds the forward one's pairs and nothing else.
TEST(Cp1251, EveryCodePointFindsTheByteThatStandsForIt) {
  int found = 0;
  for (char32_t code = 0; code < 0x11000; ++code) {
    const int byte = UnicodeToCp1251(code);
    if (byte < 0) continue;
    ++found;
    EXPECT_EQ(static_cast<unsigned>(code), static_cast<unsigned>(Cp1251ToUnicode(static_cast<unsigned char>(byte))))
        << static_cast<unsigned>(code);
  }
  EXPECT_EQ(255, found);  // every byte but 0x98
  EXPECT_EQ(-1, UnicodeToCp1251(kReplacementCharacter));
}

TEST(Utf8ToCp1251Text, OneByteACharacterForeignOnesMarked) {
  // "Жё€ї" fit; "😀" and "ő" do not.
  const Cp1251Text text = Utf8ToCp1251Text("\xD0\x96\xD1\x91\xE2\x82\xAC \xF0\x9F\x98\x80\xD1\x97\xC5\x91\r\n");
  EXPECT_EQ("\xC6\xB8\x88 ?\xBF?\r\n", text.Bytes);
  ASSERT_EQ(2u, text.Foreign.size());
  EXPECT_EQ(4, text.Foreign[0].Offset);
  EXPECT_EQ(U'\U0001F600', text.Foreign[0].Code);
  EXPECT_EQ(6, text.Foreign[1].Offset);
  EXPECT_EQ(U'\u0151', text.Foreign[1].Code);
  // U+FFFD has no byte either (0x98 is unassigned in the code page).
  const Cp1251Text replacement = Utf8ToCp1251Text("\xEF\xBF\xBD");
  EXPECT_EQ("?", replacement.Bytes);
  ASSERT_EQ(1u, replacement.Foreign.size());
}

// One "?" for each malformed sequence, as an editor shows one U+FFFD for it:
// a byte offset of the converted text is then still the editor's character.
TEST(Utf8ToCp1251Text, OneQuestionMarkForEachMalformedSequence) {
  const struct {
    std::string_view utf8, cp1251;
  } cases[] = {
      {"a\xFF"
       "b",
       "a?b"},
      {"\xE2\x82"
       "x",
       "?x"},                             // a start cut short: one
      {"\xD0\x96\xF0\x9F\x98", "\xC6?"},  // cut by the end
      {"\xC0\xAF", "??"},                 // overlong: no start at all
      {"\xED\xA0\x80", "???"},            // a surrogate
      {"\xF4\x90\x80\x80", "????"},       // past U+10FFFF
      {"\x80\xBF", "??"},                 // lone continuation bytes
  };
  for (const auto& c : cases) {
    const Cp1251Text text = Utf8ToCp1251Text(c.utf8);
    EXPECT_EQ(c.cp1251, text.Bytes) << c.utf8;
    EXPECT_EQ(c.cp1251, Utf8ToCp1251(c.utf8)) << c.utf8;
    ASSERT_EQ(static_cast<std::size_t>(std::count(c.cp1251.begin(), c.cp1251.end(), '?')), text.Foreign.size());
    for (const ForeignChar& foreign : text.Foreign) EXPECT_TRUE(foreign.Code == kReplacementCharacter) << c.utf8;
  }
}

}  // namespace
}  // namespace varnel
