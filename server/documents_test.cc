/*
 * Drives the document store through open, change, find and close. A table gives a starting text, a
 * list of changes and the text they must leave; a second test covers URIs that are not open.
 */
#include "server/documents.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

// Positions are line and character, both from zero, and the character counts units of the
// encoding. The emoji is two UTF-16 units but four bytes, so characters 2 to 3 are bytes 4 to 5,
// the "x". With an end before the start, 2 and 0 in "ab", the end is raised to 2 and "c" goes in
// there.
TEST(OpenDocuments, AppliesWholeAndRangedChangesInOrder) {
  const struct {
    std::string_view name;
    std::string text;
    std::vector<TextChange> changes;
    PositionEncoding encoding;
    std::string expected;
  } cases[] = {
      {"whole text", "old", {{std::nullopt, "new"}}, PositionEncoding::Utf16, "new"},
      {"insert", "ab\r\ncd", {{Range{{1, 1}, {1, 1}}, "X"}}, PositionEncoding::Utf16, "ab\r\ncXd"},
      {"replace across a line break", "ab\r\ncd", {{Range{{0, 1}, {1, 1}}, "-"}}, PositionEncoding::Utf16, "a-d"},
      {"each change sees the one before",
       "abc",
       {{Range{{0, 0}, {0, 1}}, "\xD0\x96"}, {Range{{0, 1}, {0, 2}}, "Y"}},
       PositionEncoding::Utf16,
       "\xD0\x96Yc"},
      {"UTF-16 units past an emoji",
       "\xF0\x9F\x98\x80x",
       {{Range{{0, 2}, {0, 3}}, "y"}},
       PositionEncoding::Utf16,
       "\xF0\x9F\x98\x80y"},
      {"UTF-8 units", "\xD0\x96x", {{Range{{0, 2}, {0, 3}}, "y"}}, PositionEncoding::Utf8, "\xD0\x96y"},
      {"a range past the end is clamped", "ab", {{Range{{0, 1}, {9, 9}}, ""}}, PositionEncoding::Utf16, "a"},
      {"an end before the start inserts", "ab", {{Range{{0, 2}, {0, 0}}, "c"}}, PositionEncoding::Utf16, "abc"},
      {"after a whole text", "x", {{std::nullopt, "12"}, {Range{{0, 2}, {0, 2}}, "3"}}, PositionEncoding::Utf16, "123"},
  };
  for (const auto& c : cases) {
    // A fresh store for each case, so no text carries over.
    OpenDocuments documents;
    documents.Open("file:///a.erm", c.text, 1);
    ASSERT_TRUE(documents.Change("file:///a.erm", c.changes, 2, c.encoding)) << c.name;
    const OpenDocument* document = documents.Find("file:///a.erm");
    EXPECT_EQ(c.expected, document->Text) << c.name;
    EXPECT_EQ(2, document->Version) << c.name;
  }
}

TEST(OpenDocuments, KnowsOnlyOpenDocuments) {
  OpenDocuments documents;
  // A refused change must not create the document, which the Find after it checks.
  EXPECT_FALSE(documents.Change("file:///b.erm", {{std::nullopt, "x"}}, 1, PositionEncoding::Utf16));
  EXPECT_EQ(nullptr, documents.Find("file:///b.erm"));
  documents.Open("file:///b.erm", "x", 1);
  documents.Close("file:///b.erm");
  EXPECT_EQ(nullptr, documents.Find("file:///b.erm"));
}

}  // namespace
}  // namespace varnel
