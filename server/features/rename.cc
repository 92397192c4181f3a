/*
 * Produces the workspace edit for a new name, or throws an RPC error with the reason for the
 * refusal. The name is first converted to Windows-1251, the encoding the pair's text is edited in.
 * A raw register under the cursor in the script is tried first, and everything else goes to the
 * analysis's own rename.
 */
#include "server/features/rename.h"

#include "mod/name_register.h"
#include "server/protocol/shown_text.h"
#include "server/protocol/workspace_edit.h"
#include "text/cp1251.h"

namespace varnel {

RpcResult Rename(FeatureContext& context, const Json& params) {
  const DocumentPlace place = context.Locate(params, true);
  StoredPair* pair = place.Pair;
  if (pair == nullptr) return nullptr;
  const Cp1251Text name = Utf8ToCp1251Text(params.at("newName").get<std::string>());
  // A character the code page lacks is refused here, before an edit is computed, and the message
  // names the first one.
  if (!name.Foreign.empty()) throw RpcError(rpc_error::kRequestFailed, ForeignMessage(name.Foreign.front().Code));
  // A register written raw in the script gets the name.
  if (place.File == PairFile::Script) {
    const std::string& declarations = pair->Text(PairFile::Declarations).Bytes;
    const std::string& script = pair->Text(PairFile::Script).Bytes;
    if (const auto raw = RawRegisterAt(pair->Analysed(), script, place.Offset)) {
      auto named = NameRawRegister(declarations, script, pair->Analysed(), *raw, name.Bytes);
      // Both rename paths return either a refusal text or the list of edits, so the refusal must
      // be ruled out before std::get.
      if (const std::string* refusal = std::get_if<std::string>(&named)) {
        throw RpcError(rpc_error::kRequestFailed, ShownText(*refusal));
      }
      return WorkspaceEditJson(*pair, std::get<std::vector<TextEdit>>(named), context.Client.Encoding);
    }
  }
  auto result = pair->Analysed().Rename(place.File, place.Offset, name.Bytes);
  if (const std::string* refusal = std::get_if<std::string>(&result)) {
    throw RpcError(rpc_error::kRequestFailed, ShownText(*refusal));
  }
  return WorkspaceEditJson(*pair, std::get<std::vector<TextEdit>>(result), context.Client.Encoding);
}

}  // namespace varnel
