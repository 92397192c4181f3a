// A check of a whole mod: every error of every pair, as the compiler would
// stop at it, and the register ledger over every script with its warnings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mod/mod_scripts.h"
#include "mod/register_ledger.h"
#include "platform/platform.h"
#include "text/message.h"

namespace varnel {

struct ModError {
  PairFile File = PairFile::Script;
  std::int32_t Line = 0;  // 0 for an error of a whole file
  std::int32_t Column = 1;
  Message Text;  // the compiler's message, on one line
};

struct ModCheck {
  RegisterLedger Ledger;                      // its scripts in the order of the mod's
  std::vector<std::vector<ModError>> Errors;  // per script
  int Pairs = 0;
};

// Each script read once, its pair analysed and its claims collected on
// every processor; only the claims are kept.
ModCheck CheckMod(const ModScripts& mod, Platform& system);

// A message with each line end made a blank: "| Ошибка в *.ERM файле | Переменной ...".
Message OnOneLine(const Message& message);

}  // namespace varnel
