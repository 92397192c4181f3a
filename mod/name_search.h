// The names of every pair of a mod that a few typed letters pick out, for a
// search over the whole workspace: the letters in order, anywhere in the
// name, with case folded as the compiler folds it.
#pragma once

#include <string_view>
#include <vector>

#include "mod/register_ledger.h"

namespace varnel {

struct FoundName {
  int Script = 0;  // index into the ledger's scripts
  int Name = 0;    // index into that script's Names
};

// The best matches first (the name itself, then names that start with the
// query, then names that hold it, then the rest), each group in the order of
// the ledger's scripts and of their files. An empty query finds every name.
std::vector<FoundName> FindNames(const RegisterLedger& ledger, std::string_view query);

}  // namespace varnel
