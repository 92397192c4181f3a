// textDocument/references: every use of the name under the cursor.
#pragma once

#include "server/protocol/feature_context.h"

namespace varnel {

RpcResult References(FeatureContext& context, const Json& params);

}  // namespace varnel
