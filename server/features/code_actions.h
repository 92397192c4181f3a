// textDocument/codeAction: the quick fixes for an undeclared variable in
// the range, and naming a register written raw.
#pragma once

#include "server/protocol/feature_context.h"

namespace varnel {

Json CodeActions(FeatureContext& context, const Json& params);

}  // namespace varnel
