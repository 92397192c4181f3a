/*
 * Resolves what a request points at and sends messages to the user. DeclarationAt builds on
 * Locate, which goes from URI to pair, to the file within the pair, to an offset. A document
 * without a pair ends both early, with a null Pair and the other fields at their defaults.
 */
#include "server/protocol/feature_context.h"

#include "compiler/run/paths.h"
#include "server/protocol/positions_json.h"
#include "server/workspace/file_uri.h"
#include "text/terminal_text.h"

namespace varnel {

void FeatureContext::ShowMessage(int type, const std::string& text) const {
  Send({{"jsonrpc", "2.0"},
        {"method", "window/showMessage"},
        {"params", {{"type", type}, {"message", ShownAsOnTerminal(text)}}}});
}

std::string FeatureContext::FileName(const std::string& uri) const {
  const std::optional<std::string> path = PathOfFileUri(uri, Style());
  return path ? std::string(FileNamePart(*path, Style())) : uri;
}

DocumentPlace FeatureContext::Locate(const Json& params, bool with_position) const {
  DocumentPlace place;
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  place.Pair = Store.PairOf(uri);
  if (place.Pair == nullptr) return place;
  place.File = place.Pair->FileOf(uri);
  if (with_position) {
    // The client counts characters in its own encoding, so the offset comes from the map for that
    // encoding. A missing "position" throws Json::exception.
    place.Offset = place.Pair->Map(place.File, Client.Encoding).OffsetOf(PositionFrom(params.at("position")));
  }
  return place;
}

DeclarationPlace FeatureContext::DeclarationAt(const Json& params) const {
  DeclarationPlace at;
  const DocumentPlace place = Locate(params, true);
  at.Pair = place.Pair;
  if (at.Pair == nullptr) return at;
  at.Analysis = &at.Pair->Analysed();
  at.Index = at.Analysis->DeclarationAt(place.File, place.Offset);
  return at;
}

}  // namespace varnel
