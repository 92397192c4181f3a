// textDocument/definition: where the name under the cursor is declared.
#pragma once

#include "server/protocol/feature_context.h"

namespace varnel {

Json Definition(FeatureContext& context, const Json& params);

}  // namespace varnel
