/*
 * Answers the outline request from a pair's stored analysis: Locate says which file of which pair
 * is meant, and that file's LineMap turns byte spans into positions in the client's encoding. A
 * file in no pair gets an empty array, not null.
 */
#include "server/features/document_symbols.h"

#include "server/protocol/positions_json.h"
#include "server/protocol/shown_text.h"

namespace varnel {

namespace {

int SymbolKind(NameKind kind) { return kind == NameKind::Constant ? 14 : 13; }  // Constant, Variable

}  // namespace

Json DocumentSymbols(FeatureContext& context, const Json& params) {
  const DocumentPlace place = context.Locate(params, false);
  Json symbols = Json::array();
  if (place.Pair == nullptr) return symbols;
  const PairAnalysis& analysis = place.Pair->Analysed();
  const LineMap& map = place.Pair->Map(place.File, context.Client.Encoding);
  // Symbols gives indices into the pair's shared declaration list, so an entry's place in the
  // outline isn't its index.
  for (const int index : analysis.Symbols(place.File)) {
    const Declaration& declaration = analysis.Declarations[static_cast<std::size_t>(index)];
    symbols.push_back({
        {"name", ShownText(declaration.Name)},
        {"detail", Shortened(declaration.Value, 60)},
        {"kind", SymbolKind(declaration.Kind)},
        {"range", RangeJson(map, declaration.Whole)},
        {"selectionRange", RangeJson(map, declaration.NameSpan)},
    });
  }
  return symbols;
}

}  // namespace varnel
