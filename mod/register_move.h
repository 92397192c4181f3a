// The fix for two names on one register: the later name moved to the next
// register past its own that nobody holds, in every script of the mod for a
// register they all share, in its own script for one of a trigger. Only the
// declaration changes; the name's uses stay as they are, so the compiled
// script changes in that register alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/pair_analysis.h"
#include "mod/register_ledger.h"

namespace varnel {

struct RegisterMove {
  int Claim = 0;        // index into the script's claims
  std::int64_t To = 0;  // the first register of its new place
  TextEdit Edit;        // the declaration's value
  std::string Title;    // Windows-1251
};

// The move a warning offers (LedgerWarning::Move), or nullopt for a warning
// of another kind. declarations and script: the texts of the warning's
// script that the ledger read; russian: the title's language.
std::optional<RegisterMove> MoveToFreeRegister(const RegisterLedger& ledger, int script, const LedgerWarning& warning,
                                               std::string_view declarations, std::string_view script_text,
                                               bool russian);

}  // namespace varnel
