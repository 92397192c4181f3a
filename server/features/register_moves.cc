/*
 * Turns the ledger's warnings on a file into quick fixes for the editor. Each warning that touches
 * the asked range is handed to MoveToFreeRegister, and the edit it proposes is wrapped as a code
 * action. A file whose path is in no script of the ledger adds nothing.
 */
#include "server/features/register_moves.h"

#include <algorithm>
#include <optional>

#include "mod/register_move.h"
#include "server/protocol/shown_text.h"
#include "server/protocol/workspace_edit.h"
#include "server/workspace/file_uri.h"

namespace varnel {

void AppendRegisterMoves(FeatureContext& context, StoredPair& pair, PairFile file, ByteSpan asked,
                         const Json& diagnostics, Json& actions) {
  const std::optional<std::string> path = PathOfFileUri(pair.Uri(file), context.Style());
  const int script = path ? context.Store.ScriptOf(*path) : -1;
  if (script < 0) return;
  const RegisterLedger& ledger = context.Store.Ledger();
  const ScriptClaims& claims = ledger.Scripts[static_cast<std::size_t>(script)];
  const std::string_view declarations = context.Store.TextOf(claims.DeclarationsLabel);
  const std::string_view text = context.Store.TextOf(claims.ScriptLabel);
  // Claims that already have a fix: two warnings about one claim would otherwise offer the same
  // move twice.
  std::vector<int> offered;
  for (const LedgerWarning* warning : context.Store.WarningsOn(*path)) {
    // Both ends count as touching: a warning that ends at byte 10 is still met by a range that
    // begins at 10.
    if (warning->Span.End < asked.Begin || warning->Span.Begin > asked.End) continue;
    const std::optional<RegisterMove> move =
        MoveToFreeRegister(ledger, script, *warning, declarations, text, context.Client.RussianTitles);
    if (!move || std::find(offered.begin(), offered.end(), move->Claim) != offered.end()) continue;
    // The ledger's text is the editor's; the edit is made on the editor's.
    const std::string_view ledger_text = move->Edit.File == PairFile::Declarations ? declarations : text;
    // The edit's offsets count bytes of the ledger's text, so they fit the pair only while both
    // texts are equal.
    if (pair.Text(move->Edit.File).Bytes != ledger_text) continue;
    offered.push_back(move->Claim);
    actions.push_back({
        {"title", ShownText(move->Title)},
        {"kind", "quickfix"},
        {"isPreferred", true},
        {"diagnostics", diagnostics},
        {"edit", Json::parse(WorkspaceEditJson(pair, {move->Edit}, context.Client.Encoding).Text)},
    });
  }
}

}  // namespace varnel
