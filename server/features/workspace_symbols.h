// workspace/symbol: the names of every pair of the workspace that the
// query's letters pick out, each where it is declared, its value beside it.
#pragma once

#include "server/protocol/feature_context.h"

namespace varnel {

Json WorkspaceSymbols(FeatureContext& context, const Json& params);

}  // namespace varnel
