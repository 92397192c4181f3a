// The quick fix for a name on a register another name holds, in its file or
// in another script: the later name moved to the next free register, its
// declaration edited alone.
#pragma once

#include "server/protocol/feature_context.h"

namespace varnel {

// Appends to actions a fix for each such warning of the ledger that the
// asked range of the pair's file touches.
void AppendRegisterMoves(FeatureContext& context, StoredPair& pair, PairFile file, ByteSpan asked,
                         const Json& diagnostics, Json& actions);

}  // namespace varnel
