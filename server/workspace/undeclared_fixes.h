// The quick fixes for an undeclared name, best first: a declared name of the
// pair it misspells (two edits at most, or the same after its look-alike
// letters of the other alphabet are folded); the declaration of the same
// name in another pair of the workspace, copied; and last a declaration on
// the next register that no script of the workspace claims. No protocol here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/pair_analysis.h"
#include "mod/register_ledger.h"
#include "platform/platform.h"

namespace varnel {

struct UndeclaredFix {
  std::string Title;      // Windows-1251
  std::string TitleFile;  // the file that ends the title, a path's name as the system spells it
  TextEdit Edit;
  bool Preferred = false;
};

struct UndeclaredName {
  std::string Name;  // Windows-1251, as the script writes it
  ByteSpan Span;     // the name in the script
};

// ledger: the workspace's, script the pair's index in it (-1 when the pair
// is none of the workspace's); declarations_name: the pair's .txt as titles
// name it (a path's name, as TitleFile); russian: the titles' language.
std::vector<UndeclaredFix> UndeclaredFixes(const PairAnalysis& analysis, const UndeclaredName& name,
                                           const RegisterLedger* ledger, int script,
                                           const std::string& declarations_name, PathStyle style, bool russian);

// The number of single-byte insertions, deletions and replacements from a
// to b, or limit + 1 when there are more than limit.
int EditDistance(std::string_view a, std::string_view b, int limit);

}  // namespace varnel
