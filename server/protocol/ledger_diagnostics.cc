/*
 * Turns each warning's byte span into a line and character range and its text into UTF-8, keeping
 * the order given. The map has to be of the file the spans point into.
 */
#include "server/protocol/ledger_diagnostics.h"

#include "server/workspace/compile_command.h"

namespace varnel {

Json LedgerDiagnostics(const std::vector<const LedgerWarning*>& warnings, const LineMap& map) {
  // Without warnings the result is [], where a default Json would be null.
  Json diagnostics = Json::array();
  for (const LedgerWarning* warning : warnings) {
    const Position begin = map.PositionOf(warning->Span.Begin);
    const Position end = map.PositionOf(warning->Span.End);
    diagnostics.push_back({
        {"range",
         {{"start", {{"line", begin.Line}, {"character", begin.Character}}},
          {"end", {{"line", end.Line}, {"character", end.Character}}}}},
        {"severity", 2},
        {"source", "Varnel"},
        {"message", MessageToUtf8(warning->Text)},
    });
  }
  return diagnostics;
}

}  // namespace varnel
