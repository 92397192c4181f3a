/*
 * Collects the spans where workspace scripts use a run of registers, grouped by file. The ledger
 * filters the scripts first, so just those that touch the run are analysed; each one's uses are
 * then sorted into its declarations and its script.
 */
#include "server/workspace/workspace_register_uses.h"

#include <optional>

namespace varnel {

std::vector<FileRegisterUses> WorkspaceRegisterUses(WorkspaceStore& store, unsigned char kind, std::int64_t first,
                                                    std::int64_t count) {
  const RegisterLedger& ledger = store.Ledger();
  std::vector<FileRegisterUses> found;
  for (std::size_t s = 0; s < ledger.Scripts.size(); ++s) {
    if (!ledger.Touches(static_cast<int>(s), kind, first, count)) continue;
    const ScriptClaims& claims = ledger.Scripts[s];
    LedgerScript script;
    script.DeclarationsLabel = claims.DeclarationsLabel;
    script.ScriptLabel = claims.ScriptLabel;
    script.Script = store.TextOf(claims.ScriptLabel);
    // Declared outside the branch because script.Analysis points into it until RegisterUses is
    // done; a script without declarations goes on with no analysis.
    std::optional<PairAnalysis> analysis;
    if (!claims.DeclarationsLabel.empty()) {
      script.Declarations = store.TextOf(claims.DeclarationsLabel);
      analysis = PairAnalysis::Analyse(script.Declarations, script.Script);
      script.Analysis = &*analysis;
    }
    FileRegisterUses declarations{claims.DeclarationsLabel, {}};
    FileRegisterUses text{claims.ScriptLabel, {}};
    for (const RegisterUse& use : RegisterUses(script, claims, kind, first, count)) {
      (use.File == PairFile::Declarations ? declarations : text).Spans.push_back(use.Span);
    }
    // Declarations come before the script's text, and a file with no use is left out.
    for (FileRegisterUses* file : {&declarations, &text}) {
      if (!file->Spans.empty()) found.push_back(std::move(*file));
    }
  }
  return found;
}

}  // namespace varnel
