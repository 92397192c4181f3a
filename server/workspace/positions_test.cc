/*
 * Checks that byte offsets and editor positions convert both ways across mixed line ends, both
 * encodings and a character Windows-1251 lacks. The LineMap tests hold offsets against expected
 * positions and, where one offset answers to one position, convert back. The last test runs
 * Utf8OffsetOf alone, on UTF-8 text with the same kinds of line end. Input out of range is
 * expected to clamp, not to fail.
 */
#include "server/workspace/positions.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

constexpr auto kUtf16 = PositionEncoding::Utf16;
constexpr auto kUtf8 = PositionEncoding::Utf8;

TEST(LineMap, CountsLinesAsTheProtocolDoes) {
  // LF, CR LF and a lone CR each end a line.
  const Cp1251Text text = DiskText("ab\ncd\r\nef\rgh\r\r\n");
  const LineMap map(text, kUtf16);
  const struct {
    std::int32_t offset;
    Position position;
  } cases[] = {
      {0, {0, 0}}, {2, {0, 2}},  {3, {1, 0}},  {5, {1, 2}},  {6, {1, 2}},  // between CR and LF: the line's end
      {7, {2, 0}}, {10, {3, 0}}, {12, {3, 2}}, {13, {4, 0}}, {15, {5, 0}}, {99, {5, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.position, map.PositionOf(c.offset)) << c.offset;
    // Two offsets have no way back: 6, between CR and LF, shares {1, 2} with 5, and 99 is clamped
    // to the text's end, 15.
    if (c.offset != 6 && c.offset != 99) {
      EXPECT_EQ(c.offset, map.OffsetOf(c.position)) << c.offset;
    }
  }
  EXPECT_EQ(2, map.OffsetOf({0, 50}));  // past the line's end
  EXPECT_EQ(5, map.OffsetOf({1, 9}));
  EXPECT_EQ(15, map.OffsetOf({50, 0}));  // past the last line
  EXPECT_EQ(0, map.OffsetOf({-1, 3}));
}

TEST(LineMap, CountsCharactersInTheClientsUnits) {
  // "Ж😀x€" from the editor: the emoji is foreign, two UTF-16 units, four bytes.
  const Cp1251Text text = Utf8ToCp1251Text("\xD0\x96\xF0\x9F\x98\x80x\xE2\x82\xAC\nq");
  ASSERT_EQ("\xC6?x\x88\nq", text.Bytes);
  const struct {
    PositionEncoding encoding;
    std::int32_t offset;
    std::int32_t character;
  } cases[] = {
      {kUtf16, 1, 1}, {kUtf16, 2, 3}, {kUtf16, 3, 4}, {kUtf16, 4, 5},
      {kUtf8, 1, 2},  {kUtf8, 2, 6},  {kUtf8, 3, 7},  {kUtf8, 4, 10},
  };
  for (const auto& c : cases) {
    const LineMap map(text, c.encoding);
    EXPECT_EQ((Position{0, c.character}), map.PositionOf(c.offset)) << c.offset;
    EXPECT_EQ(c.offset, map.OffsetOf({0, c.character})) << c.offset;
  }
  // Inside a character: its start.
  EXPECT_EQ(1, LineMap(text, kUtf16).OffsetOf({0, 2}));
  EXPECT_EQ(0, LineMap(text, kUtf8).OffsetOf({0, 1}));
  EXPECT_EQ((Position{1, 1}), LineMap(text, kUtf8).PositionOf(6));
}

TEST(LineMap, ReadsAWindows1251FileFromDisk) {
  const Cp1251Text text = DiskText("\xC6\x88\r\n");  // "Ж€"
  EXPECT_EQ((Position{0, 2}), LineMap(text, kUtf16).PositionOf(2));
  EXPECT_EQ((Position{0, 5}), LineMap(text, kUtf8).PositionOf(2));
  EXPECT_EQ(1, LineMap(text, kUtf8).OffsetOf({0, 2}));
}

TEST(Utf8OffsetOf, FindsAPositionInTheEditorsText) {
  const std::string_view text = "a\r\n\xD0\x96\xF0\x9F\x98\x80z\rlast";
  const struct {
    Position position;
    PositionEncoding encoding;
    std::size_t offset;
  } cases[] = {
      {{0, 0}, kUtf16, 0}, {{0, 1}, kUtf16, 1},  {{0, 7}, kUtf16, 1},  {{1, 1}, kUtf16, 5},
      {{1, 3}, kUtf16, 9}, {{1, 2}, kUtf16, 5},  {{1, 4}, kUtf16, 10}, {{1, 2}, kUtf8, 5},
      {{1, 6}, kUtf8, 9},  {{2, 4}, kUtf16, 15}, {{3, 0}, kUtf16, 15}, {{-2, 0}, kUtf16, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.offset, Utf8OffsetOf(text, c.position, c.encoding)) << c.position.Line << ":" << c.position.Character;
  }
}

}  // namespace
}  // namespace varnel
