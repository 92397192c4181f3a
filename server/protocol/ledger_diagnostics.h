// The register ledger's warnings on one file as protocol diagnostics:
// severity Warning, the ledger's own text.
#pragma once

#include <vector>

#include "mod/register_ledger.h"
#include "server/protocol/json_rpc.h"
#include "server/workspace/positions.h"

namespace varnel {

Json LedgerDiagnostics(const std::vector<const LedgerWarning*>& warnings, const LineMap& map);

}  // namespace varnel
