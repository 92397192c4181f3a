// textDocument/rename: a name renamed across its pair, or a register
// written raw given a name; refused with the compiler's reason.
#pragma once

#include "server/protocol/feature_context.h"

namespace varnel {

RpcResult Rename(FeatureContext& context, const Json& params);

}  // namespace varnel
