#include "server/features/references.h"

#include <algorithm>
#include <array>

#include "server/protocol/json_text.h"
#include "server/protocol/positions_json.h"

namespace varnel {

RpcResult References(FeatureContext& context, const Json& params) {
  const DeclarationPlace at = context.DeclarationAt(params);
  if (at.Index < 0) return Json::array();
  const Declaration& declaration = at.Declared();
  bool with_declaration = true;
  if (const auto found = params.find("context"); found != params.end() && found->is_object()) {
    with_declaration = found->value("includeDeclaration", true);
  }
  // Every use of a name used on every line: written as text.
  std::array<std::string, 2> uris;
  for (const PairFile file : {PairFile::Declarations, PairFile::Script}) {
    AppendJsonString(uris[StoredPair::Slot(file)], at.Pair->Uri(file));
  }
  const std::vector<std::pair<PairFile, ByteSpan>> uses = at.Analysis->Uses(at.Index);
  std::string out;
  out.reserve(AnswerCapacity(uses.size(), std::max(uris[0].size(), uris[1].size())));
  out += '[';
  for (const auto& [use_file, span] : uses) {
    if (!with_declaration && use_file == declaration.File && span == declaration.NameSpan) continue;
    if (out.size() > 1) out += ',';
    out += R"({"range":)";
    AppendRange(out, at.Pair->Map(use_file, context.Client.Encoding), span);
    out += R"(,"uri":)";
    out += uris[StoredPair::Slot(use_file)];
    out += '}';
  }
  out += ']';
  return JsonText{std::move(out)};
}

}  // namespace varnel
