/*
 * Answers a go-to-definition request with the file and name span of the declaration under the
 * cursor, or null when there is none, which a negative Index signals.
 */
#include "server/features/definition.h"

#include "server/protocol/positions_json.h"

namespace varnel {

Json Definition(FeatureContext& context, const Json& params) {
  const DeclarationPlace at = context.DeclarationAt(params);
  if (at.Index < 0) return nullptr;
  const Declaration& declaration = at.Declared();
  return {{"uri", at.Pair->Uri(declaration.File)},
          {"range", RangeJson(at.Pair->Map(declaration.File, context.Client.Encoding), declaration.NameSpan)}};
}

}  // namespace varnel
