// Edits of a pair's two files as the protocol's WorkspaceEdit, written as
// text file by file: a rename of a name used on every line is too large to
// build as a tree first.
#pragma once

#include <vector>

#include "analysis/pair_analysis.h"
#include "server/protocol/json_rpc.h"
#include "server/workspace/workspace_store.h"

namespace varnel {

JsonText WorkspaceEditJson(StoredPair& pair, const std::vector<TextEdit>& edits, PositionEncoding encoding);

}  // namespace varnel
