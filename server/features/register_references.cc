/*
 * Links a declaration to the registers it claims in the workspace's ledger, and writes out the
 * places that touch them. SharedRegistersOf gives the kind, first number and count, and
 * AppendRegisterUses takes these and extends a JSON array its caller has opened. A count of 0
 * passes between them as "nothing to add".
 */
#include "server/features/register_references.h"

#include <algorithm>
#include <optional>

#include "server/protocol/json_text.h"
#include "server/protocol/positions_json.h"
#include "server/protocol/workspace_lines.h"
#include "server/workspace/file_uri.h"
#include "server/workspace/workspace_register_uses.h"

namespace varnel {

SharedRegisters SharedRegistersOf(FeatureContext& context, StoredPair& pair, const Declaration& declaration) {
  const std::optional<std::string> path = PathOfFileUri(pair.Uris.Script, context.Style());
  const int script = path ? context.Store.ScriptOf(*path) : -1;
  if (script < 0) return {};
  const RegisterLedger& ledger = context.Store.Ledger();
  for (const Claim& claim : ledger.Scripts[static_cast<std::size_t>(script)].Claims) {
    // The claim is recognised by its file and the exact span of the name, not by the name's text.
    if (claim.Way == ClaimWay::Raw || claim.File != declaration.File || !(claim.Span == declaration.NameSpan)) continue;
    if (!SharedRegister(claim.Kind, claim.First)) return {};
    return {claim.Kind, claim.First, claim.Count};
  }
  return {};
}

void AppendRegisterUses(FeatureContext& context, StoredPair* pair, const SharedRegisters& registers,
                        const KnownUses& known, std::string& out) {
  if (registers.Count <= 0) return;
  WorkspaceLines lines(context.Store, context.Client.Encoding);
  for (const FileRegisterUses& file :
       WorkspaceRegisterUses(context.Store, registers.Kind, registers.First, registers.Count)) {
    // The files of the asked pair as the editor holds them, by its URIs.
    std::string uri;
    // Stays null for a file outside the asked pair, or when no pair is given; the workspace's own
    // lines then supply the URI and the positions.
    const LineMap* map = nullptr;
    if (pair != nullptr) {
      for (const PairFile kind : {PairFile::Declarations, PairFile::Script}) {
        if (PathOfFileUri(pair->Uri(kind), context.Style()) != file.Path) continue;
        uri = pair->Uri(kind);
        map = &pair->Map(kind, context.Client.Encoding);
      }
    }
    if (map == nullptr) {
      uri = lines.UriOf(file.Path);
      map = &lines.Of(file.Path);
    }
    std::string quoted;
    AppendJsonString(quoted, uri);
    const auto found = known.find(file.Path);
    for (const ByteSpan& span : file.Spans) {
      // Only the start is compared, which needs the starts sorted. A file without an entry in
      // known has all its spans written.
      if (found != known.end() && std::binary_search(found->second.begin(), found->second.end(), span.Begin)) continue;
      // The array may already hold the caller's locations; a length above 1 means something
      // follows the opening bracket.
      if (out.size() > 1) out += ',';
      out += R"({"range":)";
      AppendRange(out, *map, span);
      out += R"(,"uri":)";
      out += quoted;
      out += '}';
    }
  }
}

}  // namespace varnel
