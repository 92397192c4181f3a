#include "server/protocol/positions_json.h"

#include <gtest/gtest.h>

#include "text/cp1251.h"

namespace varnel {
namespace {

// The tree and the text of a range say the same, in the editor's units.
TEST(PositionsJson, WritesARangeAsTreeAndAsText) {
  const Cp1251Text text = Utf8ToCp1251Text(
      "ab\r\n\xF0\x9F\x98\x80"
      "cd\n");
  const struct {
    PositionEncoding encoding;
    ByteSpan span;
    Json range;
  } cases[] = {
      {PositionEncoding::Utf16,
       {0, 2},
       {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 2}}}}},
      // The emoji is one byte here, two UTF-16 units and four UTF-8 bytes there.
      {PositionEncoding::Utf16,
       {5, 6},
       {{"start", {{"line", 1}, {"character", 2}}}, {"end", {{"line", 1}, {"character", 3}}}}},
      {PositionEncoding::Utf8,
       {5, 6},
       {{"start", {{"line", 1}, {"character", 4}}}, {"end", {{"line", 1}, {"character", 5}}}}},
  };
  for (const auto& c : cases) {
    const LineMap map(text, c.encoding);
    EXPECT_EQ(c.range, RangeJson(map, c.span));
    std::string written;
    AppendRange(written, map, c.span);
    EXPECT_EQ(c.range, Json::parse(written)) << written;
    EXPECT_EQ(c.span, SpanFrom(map, c.range));
  }
  EXPECT_THROW(PositionFrom(Json{{"line", 1}}), Json::exception);
}

}  // namespace
}  // namespace varnel
