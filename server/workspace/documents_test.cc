/*
 * Sends edits through OpenDocuments and compares the result in the editor's own terms. InCp1251
 * turns UTF-8 changes into the form Change takes, and EditorText turns the stored bytes and marks
 * back into UTF-8. A wrong byte or a misplaced mark therefore shows up as a different string.
 */
#include "server/workspace/documents.h"

#include <gtest/gtest.h>

#include "text/cp1251.h"

namespace varnel {
namespace {

// The editor's text back from the document's: each marked byte is its character.
std::string EditorText(const Cp1251Text& text) {
  std::string utf8;
  // Walks the marks alongside the bytes, which works only while they are sorted by offset: a mark
  // that is out of order is not passed, and those after it are not put back.
  auto foreign = text.Foreign.begin();
  for (std::size_t i = 0; i < text.Bytes.size(); ++i) {
    if (foreign != text.Foreign.end() && foreign->Offset == static_cast<std::int32_t>(i)) {
      AppendUtf8(utf8, (foreign++)->Code);
    } else {
      AppendUtf8(utf8, Cp1251ToUnicode(static_cast<unsigned char>(text.Bytes[i])));
    }
  }
  return utf8;
}

// Lets the table below write its changes as plain UTF-8 strings.
std::vector<TextChange> InCp1251(const std::vector<std::pair<std::optional<Range>, std::string>>& changes) {
  std::vector<TextChange> converted;
  for (const auto& [where, text] : changes) converted.push_back({where, Utf8ToCp1251Text(text)});
  return converted;
}

TEST(OpenDocuments, AppliesWholeAndRangedChangesInOrder) {
  // Ranges are {line, character} pairs in the case's units. An emoji is two UTF-16 units but one
  // stored byte, so {0, 2} after a leading emoji is byte 1. In "marks behind a change move" the
  // bytes are emoji, a, emoji, with marks at 0 and 2; putting two foreign letters for the "a"
  // gives marks 0 to 3, and inserting "xy" in front makes them 2 to 5.
  const struct {
    std::string_view name;
    std::string text;
    std::vector<std::pair<std::optional<Range>, std::string>> changes;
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
      // What the code page lacks stays marked where it moved to.
      {"marks behind a change move",
       "\xF0\x9F\x98\x80"
       "a\xF0\x9F\x98\x80",
       {{Range{{0, 2}, {0, 3}}, "\xC5\x91\xC5\x91"}, {Range{{0, 0}, {0, 0}}, "xy"}},
       PositionEncoding::Utf16,
       "xy\xF0\x9F\x98\x80\xC5\x91\xC5\x91\xF0\x9F\x98\x80"},
      {"marks of a replaced part go",
       "a\xF0\x9F\x98\x80\xC5\x91"
       "b",
       {{Range{{0, 1}, {0, 4}}, ""}},
       PositionEncoding::Utf16,
       "ab"},
      {"UTF-8 units", "\xD0\x96x", {{Range{{0, 2}, {0, 3}}, "y"}}, PositionEncoding::Utf8, "\xD0\x96y"},
      {"a range past the end is clamped", "ab", {{Range{{0, 1}, {9, 9}}, ""}}, PositionEncoding::Utf16, "a"},
      {"an end before the start inserts", "ab", {{Range{{0, 2}, {0, 0}}, "c"}}, PositionEncoding::Utf16, "abc"},
      {"after a whole text", "x", {{std::nullopt, "12"}, {Range{{0, 2}, {0, 2}}, "3"}}, PositionEncoding::Utf16, "123"},
  };
  for (const auto& c : cases) {
    // A fresh set for each case, so no text or version carries over.
    OpenDocuments documents;
    documents.Open("file:///a.erm", Utf8ToCp1251Text(c.text), 1);
    ASSERT_TRUE(documents.Change("file:///a.erm", InCp1251(c.changes), 2, c.encoding)) << c.name;
    const OpenDocument* document = documents.Find("file:///a.erm");
    EXPECT_EQ(c.expected, EditorText(*document->Text)) << c.name;
    // The text alone would not show a stale mark left past its end, so the number of marks is
    // compared with that of a fresh conversion.
    EXPECT_EQ(Utf8ToCp1251Text(c.expected).Foreign.size(), document->Text->Foreign.size()) << c.name;
    EXPECT_EQ(2, document->Version) << c.name;
  }
}

TEST(OpenDocuments, KnowsOnlyOpenDocuments) {
  OpenDocuments documents;
  // A change does not open a document: even a whole text is refused, and the Find after it still
  // gives null.
  EXPECT_FALSE(documents.Change("file:///b.erm", InCp1251({{std::nullopt, "x"}}), 1, PositionEncoding::Utf16));
  EXPECT_EQ(nullptr, documents.Find("file:///b.erm"));
  documents.Open("file:///b.erm", Utf8ToCp1251Text("x"), 1);
  documents.Close("file:///b.erm");
  EXPECT_EQ(nullptr, documents.Find("file:///b.erm"));
}

}  // namespace
}  // namespace varnel
