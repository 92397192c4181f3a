// textDocument/hover: what a reference becomes, where its name is declared,
// and who else in the workspace claims its register.
#pragma once

#include "server/protocol/feature_context.h"

namespace varnel {

Json Hover(FeatureContext& context, const Json& params);

}  // namespace varnel
