// What the references of a name on a register every script shares add to
// its own uses: wherever else the workspace touches that register, raw or
// under another name (or the same name in another pair). Also the
// references of a register written raw.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/protocol/feature_context.h"

namespace varnel {

// The registers of a declaration as the workspace's ledger has them:
// {kind, first, count}; count 0 when the ledger holds no such claim or the
// registers are a trigger's own.
struct SharedRegisters {
  unsigned char Kind = 'v';
  std::int64_t First = 0;
  std::int64_t Count = 0;
};
SharedRegisters SharedRegistersOf(FeatureContext& context, StoredPair& pair, const Declaration& declaration);

// Places already in the answer: by a file's path, the starts of their
// spans, sorted.
using KnownUses = std::map<std::string, std::vector<std::int32_t>, std::less<>>;

// Appends to out, the text of a JSON array being written, a location for
// each place of the workspace that touches the registers, but the known.
void AppendRegisterUses(FeatureContext& context, StoredPair* pair, const SharedRegisters& registers,
                        const KnownUses& known, std::string& out);

}  // namespace varnel
