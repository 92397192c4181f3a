// Where the workspace's scripts touch some registers, file by file: what
// the references of a name on a register every script shares add to the
// name's own uses. Only the scripts the ledger says claim or reach one of
// the registers are read again and analysed. No protocol here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mod/register_uses.h"
#include "server/workspace/workspace_store.h"

namespace varnel {

struct FileRegisterUses {
  std::string Path;             // UTF-8, as the store names its files
  std::vector<ByteSpan> Spans;  // in the order of the file
};

std::vector<FileRegisterUses> WorkspaceRegisterUses(WorkspaceStore& store, unsigned char kind, std::int64_t first,
                                                    std::int64_t count);

}  // namespace varnel
