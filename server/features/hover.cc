/*
 * Builds the hover text for the place under the cursor. A reference is tried first and shows what
 * it stands for; otherwise the name in a declaration shows its value. Both then say where the name
 * is declared and, from the workspace's register ledger, which other scripts claim the same
 * register. Anything else answers null, so the editor shows nothing.
 */
#include "server/features/hover.h"

#include "compiler/decl/typed_value.h"
#include "mod/register_ledger.h"
#include "server/protocol/positions_json.h"
#include "server/protocol/shown_text.h"
#include "server/workspace/file_uri.h"
#include "text/cp1251.h"
#include "text/terminal_text.h"

namespace varnel {

namespace {

std::string DeclaredAt(FeatureContext& context, StoredPair& pair, const Declaration& declaration) {
  // The map must be that of the declaring file, which may be the other one of the pair than the
  // file hovered on.
  const Position where = pair.Map(declaration.File, context.Client.Encoding).PositionOf(declaration.NameSpan.Begin);
  static constexpr Cp1251Literal kWhere = u8"Объявлено: ";
  static constexpr Cp1251Literal kLine = u8", строка ";
  // Positions count lines from 0, the reader from 1.
  return ShownText(kWhere) + context.FileName(pair.Uri(declaration.File)) + ShownText(kLine) +
         std::to_string(where.Line + 1);
}

// A paragraph for each other script of the workspace that claims the shared
// register a variable reference stands for: "Также занят: HP в hero.txt,
// строка 3", from the register ledger.
std::string OthersOnRegister(FeatureContext& context, StoredPair& pair, const Declaration& declaration,
                             std::int32_t index) {
  if (declaration.Kind == NameKind::Constant) return {};
  const TVar value = ParseTypedValue(declaration.Value);
  if (value.Kind == 0) return {};
  // Added in 64 bits, as a large number plus an index could overflow 32. With GOLD = v100,
  // $GOLD[1]$ asks about 101.
  const std::int64_t number = static_cast<std::int64_t>(value.Number) + index;
  if (!SharedRegister(value.Kind, number)) return {};
  // Without a path for the script, own stays empty and the pair's own claims are listed as well.
  const std::optional<std::string> own = PathOfFileUri(pair.Uris.Script, context.Style());
  const RegisterLedger& ledger = context.Store.Ledger();
  static constexpr Cp1251Literal kAlso = u8"Также занят: ";
  static constexpr Cp1251Literal kMore = u8"И ещё: ";
  constexpr int kMostShown = 5;
  std::string text;
  int shown = 0;
  int more = 0;
  for (std::size_t i = 0; i < ledger.Claims.size(); ++i) {
    const Claim& claim = ledger.At(static_cast<int>(i));
    // A claim covers First up to but not including First + Count: First 100 and Count 3 take in
    // 102, not 103.
    if (claim.Kind != value.Kind || number < claim.First || number >= claim.First + claim.Count) continue;
    // The pair's own claim would match its own variable, so it is skipped.
    if (own && ledger.Scripts[static_cast<std::size_t>(ledger.Claims[i].Script)].ScriptLabel == *own) continue;
    // Past five, claims are only counted: seven matches give five paragraphs and "И ещё: 2".
    if (shown == kMostShown) {
      ++more;
      continue;
    }
    ++shown;
    text += "\n\n" + ShownText(kAlso) + MessageLineForTerminal(ledger.Describe(static_cast<int>(i)));
  }
  if (more > 0) text += "\n\n" + ShownText(kMore) + std::to_string(more);
  return text;
}

}  // namespace

Json Hover(FeatureContext& context, const Json& params) {
  const DocumentPlace place = context.Locate(params, true);
  StoredPair* pair = place.Pair;
  if (pair == nullptr) return nullptr;
  const PairAnalysis& analysis = pair->Analysed();
  const LineMap& map = pair->Map(place.File, context.Client.Encoding);
  std::string text;
  ByteSpan span;
  if (const Reference* reference = analysis.ReferenceAt(place.File, place.Offset)) {
    // A negative Target means no declaration to show, and it would be a bad index below.
    if (reference->Target < 0) return nullptr;
    span = reference->Whole;
    text = "```\n" + ShownText(pair->Bytes(place.File, reference->Whole)) + " \u2192 " +
           ShownText(reference->StandsFor) + "\n```\n";
    const Declaration& declared = analysis.Declarations[static_cast<std::size_t>(reference->Target)];
    // The reference's index moves the register looked up; a declaration's own hover passes 0.
    text += DeclaredAt(context, *pair, declared) + OthersOnRegister(context, *pair, declared, reference->Index);
  } else {
    const int index = analysis.DeclarationAt(place.File, place.Offset);
    if (index < 0) return nullptr;
    const Declaration& declaration = analysis.Declarations[static_cast<std::size_t>(index)];
    // DeclarationAt can answer with more than the name, so the file and the name's span are
    // checked here: hovering on the value gives null.
    if (declaration.File != place.File || !declaration.NameSpan.Contains(place.Offset)) return nullptr;
    span = declaration.NameSpan;
    text = "```\n" + ShownText(declaration.Name) + " = " + ShownText(declaration.Value) + "\n```\n" +
           DeclaredAt(context, *pair, declaration) + OthersOnRegister(context, *pair, declaration, 0);
  }
  return {{"contents", {{"kind", "markdown"}, {"value", text}}}, {"range", RangeJson(map, span)}};
}

}  // namespace varnel
