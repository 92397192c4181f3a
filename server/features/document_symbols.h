// textDocument/documentSymbol: the declarations of one file, for its outline.
#pragma once

#include "server/protocol/feature_context.h"

namespace varnel {

Json DocumentSymbols(FeatureContext& context, const Json& params);

}  // namespace varnel
