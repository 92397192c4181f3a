/*
 * Answers a completion request by writing the list straight into a JSON string, because it can be
 * long and is asked for while the user types. The items come from the pair's analysis at the
 * cursor; outside a pair the answer is an empty array.
 */
#include "server/features/completion.h"

#include "server/protocol/json_text.h"
#include "server/protocol/positions_json.h"
#include "server/protocol/shown_text.h"

namespace varnel {

namespace {

int CompletionKind(NameKind kind) { return kind == NameKind::Constant ? 21 : 6; }  // Constant, Variable

}  // namespace

RpcResult Completion(FeatureContext& context, const Json& params) {
  const DocumentPlace place = context.Locate(params, true);
  if (place.Pair == nullptr) return Json::array();
  const LineMap& map = place.Pair->Map(place.File, context.Client.Encoding);
  // Right after "$" the list holds every variable of the pair: it is written
  // as text, not built as a tree first.
  std::string out = "[";
  // No item has this span, so the first one computes its range. Items that follow with the same
  // span reuse the serialized text.
  ByteSpan replaced{-1, -1};
  std::string range;
  for (const CompletionItem& item : place.Pair->Analysed().Complete(place.File, place.Offset)) {
    if (!(item.Replace == replaced)) {
      replaced = item.Replace;
      range = SerializeJson(RangeJson(map, item.Replace));
    }
    // More than the opening bracket means an item is already there.
    if (out.size() > 1) out += ',';
    out += R"({"label":)";
    AppendJsonString(out, ShownText(item.Label));
    out += R"(,"kind":)";
    out += std::to_string(CompletionKind(item.Kind));
    out += R"(,"detail":)";
    AppendJsonString(out, ShownText(item.Detail));
    out += R"(,"textEdit":{"range":)";
    out += range;
    out += R"(,"newText":)";
    AppendJsonString(out, ShownText(item.Insert));
    // Closes the textEdit and then the item.
    out += "}}";
  }
  out += ']';
  return JsonText{std::move(out)};
}

}  // namespace varnel
