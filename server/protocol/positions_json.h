// Positions and ranges as the protocol writes them, as a tree or straight
// into JSON text for answers too large to build as a tree first.
#pragma once

#include <cstddef>
#include <string>

#include "analysis/pair_analysis.h"
#include "server/protocol/json_rpc.h"
#include "server/workspace/positions.h"

namespace varnel {

Json ToJson(Position position);
Position PositionFrom(const Json& json);

// A span of one file as the editor's range.
Json RangeJson(const LineMap& map, ByteSpan span);
// The span an editor's range {"start", "end"} covers.
ByteSpan SpanFrom(const LineMap& map, const Json& range);

// The same range written as JSON text: a tree takes tens of times the text's
// memory.
void AppendRange(std::string& out, const LineMap& map, ByteSpan span);

// Room for an answer of count locations, each with text of about its_text
// bytes, and the envelope around it: a long answer then grows and is wrapped
// without being copied (the pages not written cost no memory).
constexpr std::size_t AnswerCapacity(std::size_t count, std::size_t its_text) { return count * (its_text + 120) + 256; }

}  // namespace varnel
