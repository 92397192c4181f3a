/*
 * Runs the scanning primitives over short texts and checks what they return and where they leave
 * the cursor. Most tests compare Position and Line together, because Line has to stay 1 plus the
 * delimiters before Position, also when a byte is given back.
 */
#include "compiler/scan/cursor.h"

#include <gtest/gtest.h>

#include <string>

namespace varnel {
namespace {

// Owns the bytes its cursor points into. The cursor is set from the member, not the parameter, and
// a copy of a Scan would still point into the first one's data.
struct Scan {
  std::string data;
  SourceCursor cursor;
  explicit Scan(std::string bytes) : data(std::move(bytes)) {
    InitCursor(cursor, data.data(), static_cast<std::int32_t>(data.size()), kLF);
  }
};

TEST(Cursor, InitCursorStartsAfresh) {
  Scan scan("a\nb");
  scan.cursor.Position = 2;
  scan.cursor.Line = 7;
  std::string other = "xyz";
  InitCursor(scan.cursor, other.data(), 3, kLF);
  EXPECT_EQ(0, scan.cursor.Position);
  EXPECT_EQ(1, scan.cursor.Line);
  EXPECT_EQ(3, scan.cursor.Size);
}

TEST(ReadUntil, ReturnsTextAndConsumesTheStopByte) {
  struct Case {
    std::string data;
    ByteSet stop, error;
    ReadKind kind;
    std::string text;
    unsigned char byte;
    std::int32_t position, line;
  };
  const Case cases[] = {
      {"=rest", {'='}, {}, ReadKind::Text, "", 0, 1, 1},
      {"\xFF=", {'='}, {}, ReadKind::Text, "\xFF", 0, 2, 1},
      {std::string("\0a=", 3), {'='}, {}, ReadKind::Text, std::string("\0a", 2), 0, 3, 1},
      {"ab\ncd", {'='}, {kLF}, ReadKind::ForbiddenByte, "", kLF, 2, 1},
      {"ab=", {'='}, {'='}, ReadKind::ForbiddenByte, "", '=', 2, 1},
      {"7\nx", {kLF, ';'}, {}, ReadKind::Text, "7", 0, 2, 2},
      {"a\nb\n", {'='}, {}, ReadKind::EndOfData, "", 0, 4, 3},
  };
  for (const Case& c : cases) {
    Scan scan(c.data);
    const ReadOutcome outcome = ReadUntil(scan.cursor, c.stop, c.error);
    EXPECT_EQ(c.kind, outcome.Kind) << c.data;
    EXPECT_EQ(c.text, std::string(outcome.Text)) << c.data;
    EXPECT_EQ(c.byte, outcome.Byte) << c.data;
    EXPECT_EQ(c.position, scan.cursor.Position) << c.data;
    EXPECT_EQ(c.line, scan.cursor.Line) << c.data;
  }
}

TEST(SeekToken, SkipsMatchesAndGivesBack) {
  struct Case {
    std::string data;
    ByteSet skip;
    std::string expected;
    bool stop;
    SeekResult result;
    std::int32_t position, line;
  };
  // In "aaab" the third "a" fails against "b" and restarts as a first "a"; the "b" then fails
  // against the second "a" and is given back at position 3. "a b" shows that skip bytes may also
  // lie inside the expected text.
  const Case cases[] = {
      // Empty expected consumes the first byte that is not skipped.
      {"\r\n  x", {kLF, kCR, kSpace}, "", false, kSeekMatched, 5, 2},
      // Running out on skip bytes gives the final LF back, uncounted.
      {"\n \n", {kLF, kCR, kSpace}, "", false, kSeekEnd, 2, 2},
      {"   y", {kSpace}, "=", true, 'y', 3, 1},
      {"\n", {kSpace}, "=", true, kLF, 0, 1},
      {"a b", {kSpace}, "ab", true, kSeekMatched, 3, 1},
      // The plain restart misses a match overlapping a failed partial one.
      {"aaab", {}, "aab", true, 'b', 3, 1},
      {"xx=", {}, "=", false, kSeekMatched, 3, 1},
  };
  for (const Case& c : cases) {
    Scan scan(c.data);
    EXPECT_EQ(c.result, SeekToken(scan.cursor, c.skip, c.expected, c.stop)) << c.data;
    EXPECT_EQ(c.position, scan.cursor.Position) << c.data;
    EXPECT_EQ(c.line, scan.cursor.Line) << c.data;
  }
}

// A call that reads nothing must not give back a line feed read earlier, or the line would drop to
// 1.
TEST(SeekToken, AtTheEndMovesNothing) {
  Scan scan("a\n");
  scan.cursor.Position = 2;
  scan.cursor.Line = 2;
  EXPECT_EQ(kSeekEnd, SeekToken(scan.cursor, {kLF}, "", false));
  EXPECT_EQ(2, scan.cursor.Position);
  EXPECT_EQ(2, scan.cursor.Line);
}

// Without another delimiter the cursor goes to the end and the line stays.
TEST(SkipLine, MovesPastTheNextDelimiter) {
  Scan scan("ab\ncd");
  EXPECT_TRUE(SkipLine(scan.cursor));
  EXPECT_EQ(3, scan.cursor.Position);
  EXPECT_EQ(2, scan.cursor.Line);
  EXPECT_FALSE(SkipLine(scan.cursor));
  EXPECT_EQ(5, scan.cursor.Position);
  EXPECT_EQ(2, scan.cursor.Line);
}

TEST(ByteSet, MembershipIsExactForAllBytes) {
  // The set is kept in 64-bit words: 63 and 64 lie on either side of a word boundary, 0 and 255 at
  // the ends.
  const ByteSet set{0, 63, 64, 255};
  // An int, since an unsigned char would wrap before reaching 256.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(b == 0 || b == 63 || b == 64 || b == 255, set.Contains(static_cast<unsigned char>(b))) << b;
  }
  EXPECT_FALSE(ByteSet{}.Contains(0));
}

}  // namespace
}  // namespace varnel
