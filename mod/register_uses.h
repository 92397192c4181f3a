// Where the scripts of a mod touch some registers: the raw uses, the names
// declared on them and the references that stand for one of them, so that a
// search for a name's uses also finds whatever else writes its registers.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/pair_analysis.h"
#include "mod/register_ledger.h"

namespace varnel {

struct RegisterUse {
  PairFile File = PairFile::Script;
  ByteSpan Span;  // a raw register, a declared name, or the name of a reference
  friend bool operator==(const RegisterUse&, const RegisterUse&) = default;
};

// Every place of one script that touches registers [first, first + count) of
// kind, in the order of its files (declarations first); claims: the script's
// own, as CollectClaims gave them.
std::vector<RegisterUse> RegisterUses(const LedgerScript& script, const ScriptClaims& claims, unsigned char kind,
                                      std::int64_t first, std::int64_t count);

}  // namespace varnel
