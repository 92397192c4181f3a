/*
 * Runs the query against the names in the workspace's ledger and returns a symbol for each match.
 * A match holds two indexes, the script in the ledger and the name in that script, which lead to
 * the file, the span and the value.
 */
#include "server/features/workspace_symbols.h"

#include "mod/name_search.h"
#include "server/protocol/positions_json.h"
#include "server/protocol/shown_text.h"
#include "server/protocol/workspace_lines.h"
#include "text/cp1251.h"

namespace varnel {

Json WorkspaceSymbols(FeatureContext& context, const Json& params) {
  // Kept as Json so that a query of another type is searched as empty text instead of throwing.
  const Json query = params.value("query", Json(""));
  const RegisterLedger& ledger = context.Store.Ledger();
  WorkspaceLines lines(context.Store, context.Client.Encoding);
  Json symbols = Json::array();
  for (const FoundName& found : FindNames(ledger, Utf8ToCp1251(query.is_string() ? query.get<std::string>() : ""))) {
    const ScriptClaims& script = ledger.Scripts[static_cast<std::size_t>(found.Script)];
    const ScriptName& name = script.Names[static_cast<std::size_t>(found.Name)];
    // The label of the file that declares the name also serves as its path for the URI and the
    // line map.
    const std::string& path = name.File == PairFile::Declarations ? script.DeclarationsLabel : script.ScriptLabel;
    symbols.push_back({
        {"name", ShownText(name.Name)},
        {"kind", name.Kind == NameKind::Constant ? 14 : 13},  // Constant, Variable
        {"location", {{"uri", lines.UriOf(path)}, {"range", RangeJson(lines.Of(path), name.Span)}}},
        {"containerName", ShownText(name.Value)},
    });
  }
  return symbols;
}

}  // namespace varnel
