/*
 * Collects the uses of the name under the cursor from its pair's analysis, then adds what the rest
 * of the workspace does with the same register when scripts share it. When no declaration is found
 * at the cursor, a shared register written raw is looked up instead. The answer is written
 * directly as JSON text, and AppendRegisterUses continues the same open array, so the closing
 * bracket comes last.
 */
#include "server/features/references.h"

#include <algorithm>
#include <array>

#include "mod/name_register.h"
#include "mod/register_ledger.h"
#include "server/features/register_references.h"
#include "server/protocol/json_text.h"
#include "server/protocol/positions_json.h"
#include "server/workspace/file_uri.h"

namespace varnel {

namespace {

// A register written raw under the cursor, one every script shares: every
// place of the workspace that touches it.
RpcResult RawRegisterReferences(FeatureContext& context, const Json& params) {
  const DocumentPlace place = context.Locate(params, true);
  if (place.Pair == nullptr || place.File != PairFile::Script) return Json::array();
  const auto raw = RawRegisterAt(place.Pair->Analysed(), place.Pair->Text(PairFile::Script).Bytes, place.Offset);
  if (!raw || !SharedRegister(raw->Kind, raw->Number)) return Json::array();
  std::string out = "[";
  // Nothing is known yet, so the place under the cursor is listed along with the others.
  AppendRegisterUses(context, place.Pair, {raw->Kind, raw->Number, 1}, KnownUses(), out);
  out += ']';
  return JsonText{std::move(out)};
}

}  // namespace

RpcResult References(FeatureContext& context, const Json& params) {
  const DeclarationPlace at = context.DeclarationAt(params);
  if (at.Index < 0) return RawRegisterReferences(context, params);
  const Declaration& declaration = at.Declared();
  bool with_declaration = true;
  if (const auto found = params.find("context"); found != params.end() && found->is_object()) {
    with_declaration = found->value("includeDeclaration", true);
  }
  // Every use of a name used on every line: written as text.
  std::array<std::string, 2> uris;
  for (const PairFile file : {PairFile::Declarations, PairFile::Script}) {
    // Each URI is quoted and escaped once here, then copied into every location.
    AppendJsonString(uris[StoredPair::Slot(file)], at.Pair->Uri(file));
  }
  const std::vector<std::pair<PairFile, ByteSpan>> uses = at.Analysis->Uses(at.Index);
  std::string out;
  out.reserve(AnswerCapacity(uses.size(), std::max(uris[0].size(), uris[1].size())));
  out += '[';
  for (const auto& [use_file, span] : uses) {
    if (!with_declaration && use_file == declaration.File && span == declaration.NameSpan) continue;
    // The opening bracket alone has length 1, so a longer text already holds a location and needs
    // a comma.
    if (out.size() > 1) out += ',';
    out += R"({"range":)";
    AppendRange(out, at.Pair->Map(use_file, context.Client.Encoding), span);
    out += R"(,"uri":)";
    out += uris[StoredPair::Slot(use_file)];
    out += '}';
  }
  // A register every script shares: its other uses in the workspace.
  if (const SharedRegisters registers = SharedRegistersOf(context, *at.Pair, declaration); registers.Count > 0) {
    KnownUses known;
    std::array<std::vector<std::int32_t>*, 2> begins{};
    for (const PairFile file : {PairFile::Declarations, PairFile::Script}) {
      // Pointers to the values of a std::map stay valid when the second file is inserted.
      begins[StoredPair::Slot(file)] = &known[PathOfFileUri(at.Pair->Uri(file), context.Style()).value_or("")];
    }
    // A declaration skipped above is recorded too, otherwise the workspace's pass would bring it
    // back.
    for (const auto& [use_file, span] : uses) begins[StoredPair::Slot(use_file)]->push_back(span.Begin);
    // AppendRegisterUses searches these starts by bisection and needs them in order.
    for (std::vector<std::int32_t>* file : begins) std::sort(file->begin(), file->end());
    AppendRegisterUses(context, at.Pair, registers, known, out);
  }
  out += ']';
  return JsonText{std::move(out)};
}

}  // namespace varnel
