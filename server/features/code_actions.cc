/*
 * Builds the list of code actions for a range of a document. Register moves come first and are
 * offered in either file of the pair; the script alone also gets a rename prompt for a raw
 * register and quick fixes for undeclared variables. All of them are appended to one JSON array,
 * which stays empty when no pair is found.
 */
#include "server/features/code_actions.h"

#include <algorithm>

#include "mod/name_register.h"
#include "server/features/register_moves.h"
#include "server/protocol/positions_json.h"
#include "server/protocol/shown_text.h"
#include "server/protocol/workspace_edit.h"
#include "server/workspace/file_uri.h"
#include "server/workspace/undeclared_fixes.h"
#include "text/cp1251.h"

namespace varnel {

Json CodeActions(FeatureContext& context, const Json& params) {
  const DocumentPlace place = context.Locate(params, false);
  StoredPair* pair = place.Pair;
  Json actions = Json::array();
  if (pair == nullptr) return actions;
  // The range becomes byte offsets here, in the client's position encoding, and the comparisons
  // below are all in bytes.
  const ByteSpan asked = SpanFrom(pair->Map(place.File, context.Client.Encoding), params.at("range"));
  Json diagnostics = Json::array();
  // The client's diagnostics are optional; without them the actions carry an empty array.
  if (const auto found = params.find("context"); found != params.end() && found->contains("diagnostics")) {
    diagnostics = found->at("diagnostics");
  }
  // Two names on one register: in either file of the pair.
  AppendRegisterMoves(context, *pair, place.File, asked, diagnostics, actions);
  // The register moves already appended are still returned for the other file.
  if (place.File != PairFile::Script) return actions;
  const PairAnalysis& analysis = pair->Analysed();
  const std::optional<std::string> script_path = PathOfFileUri(pair->Uris.Script, context.Style());
  // A script without a file path or unknown to the store gets a null ledger, and its fixes are
  // still asked for.
  const int script = script_path ? context.Store.ScriptOf(*script_path) : -1;
  const RegisterLedger* ledger = script >= 0 ? &context.Store.Ledger() : nullptr;
  // A register written raw: named through the editor's rename prompt, in
  // the client's language as the quick fixes are.
  if (const auto raw = RawRegisterAt(analysis, pair->Text(PairFile::Script).Bytes, asked.Begin)) {
    static constexpr Cp1251Literal kName = u8"Назвать регистр ";
    static constexpr Cp1251Literal kEllipsis = u8"…";
    const std::string title = (context.Client.RussianTitles ? ShownText(kName) : std::string("Name register ")) +
                              RegisterText(raw->Kind, raw->Number) + ShownText(kEllipsis);
    // This action has a command and no edit: the client runs the prompt, and nothing changes until
    // the user gives a name.
    actions.push_back({{"title", title},
                       {"kind", "refactor.rewrite"},
                       {"command", {{"title", title}, {"command", "editor.action.rename"}}}});
  }
  // Names already handled, so a variable used several times in the range gets its fixes once, from
  // its first reference there.
  std::vector<std::string> offered;
  for (const Reference& reference : analysis.References) {
    // An undeclared variable touched by the asked range.
    if (reference.Target >= 0 || reference.Kind != NameKind::Variable) continue;
    // Both ends count as touching: for a reference over bytes 10 to 14, an empty range at 10 or at
    // 14 still matches.
    if (reference.Whole.End < asked.Begin || reference.Whole.Begin > asked.End) continue;
    const std::string name(pair->Bytes(place.File, reference.NameSpan));
    if (std::find(offered.begin(), offered.end(), name) != offered.end()) continue;
    offered.push_back(name);
    for (const UndeclaredFix& fix :
         UndeclaredFixes(analysis, {name, reference.NameSpan}, ledger, script,
                         context.FileName(pair->Uris.Declarations), context.Style(), context.Client.RussianTitles)) {
      // Each fix carries the whole list of diagnostics the client sent, not just those about its
      // own variable.
      actions.push_back({
          {"title", ShownText(fix.Title) + fix.TitleFile},
          {"kind", "quickfix"},
          {"isPreferred", fix.Preferred},
          {"diagnostics", diagnostics},
          {"edit", Json::parse(WorkspaceEditJson(*pair, {fix.Edit}, context.Client.Encoding).Text)},
      });
    }
  }
  return actions;
}

}  // namespace varnel
