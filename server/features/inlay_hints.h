// textDocument/inlayHint: after each reference of the script in the range,
// what it becomes: "v100", "103", a constant's first line, shortened.
#pragma once

#include "server/protocol/feature_context.h"

namespace varnel {

Json InlayHints(FeatureContext& context, const Json& params);

}  // namespace varnel
