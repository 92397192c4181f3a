/*
 * Converts between byte offsets and the protocol's line and character positions through a LineMap,
 * in both directions. Missing or mistyped fields throw Json::exception.
 */
#include "server/protocol/positions_json.h"

namespace varnel {

Json ToJson(Position position) { return {{"line", position.Line}, {"character", position.Character}}; }

Position PositionFrom(const Json& json) {
  return {json.at("line").get<std::int32_t>(), json.at("character").get<std::int32_t>()};
}

Json RangeJson(const LineMap& map, ByteSpan span) {
  return {{"start", ToJson(map.PositionOf(span.Begin))}, {"end", ToJson(map.PositionOf(span.End))}};
}

ByteSpan SpanFrom(const LineMap& map, const Json& range) {
  return {map.OffsetOf(PositionFrom(range.at("start"))), map.OffsetOf(PositionFrom(range.at("end")))};
}

// Writes keys alphabetically, "end" before "start" and "character" before "line", so the text
// matches a dump of RangeJson: {"end":{"character":5,"line":2},"start":{"character":1,"line":2}}.
void AppendRange(std::string& out, const LineMap& map, ByteSpan span) {
  const auto position = [&](std::int32_t offset) {
    const Position at = map.PositionOf(offset);
    out += R"({"character":)";
    out += std::to_string(at.Character);
    out += R"(,"line":)";
    out += std::to_string(at.Line);
    out += '}';
  };
  out += R"({"end":)";
  position(span.End);
  out += R"(,"start":)";
  position(span.Begin);
  out += '}';
}

}  // namespace varnel
