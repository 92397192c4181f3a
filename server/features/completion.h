// textDocument/completion: the names that fit after "$", "@" or "(".
#pragma once

#include "server/protocol/feature_context.h"

namespace varnel {

RpcResult Completion(FeatureContext& context, const Json& params);

}  // namespace varnel
