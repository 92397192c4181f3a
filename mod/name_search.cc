/*
 * Ranks every name of the ledger against a query and returns index pairs, best match first. Both
 * sides are folded before comparing, so case does not matter. The indexes hold only for the ledger
 * passed in.
 */
#include "mod/name_search.h"

#include <algorithm>
#include <string>

#include "analysis/pair_collector.h"

namespace varnel {

namespace {

// 0 for the query itself, 1 for a start, 2 for a part, 3 for its letters in
// order; -1 for no match.
int Match(const std::string& name, const std::string& query) {
  if (name == query) return 0;
  const std::size_t at = name.find(query);
  if (at == 0) return 1;
  if (at != std::string::npos) return 2;
  // Takes each query letter at its first chance: "gd" matches "gold". An empty query never gets
  // here, as find returns 0 for it.
  std::size_t next = 0;
  for (const char c : name) {
    if (next < query.size() && c == query[next]) ++next;
  }
  return next == query.size() ? 3 : -1;
}

}  // namespace

std::vector<FoundName> FindNames(const RegisterLedger& ledger, std::string_view query) {
  const std::string folded = FoldedName(query);
  std::vector<std::pair<int, FoundName>> found;
  for (std::size_t s = 0; s < ledger.Scripts.size(); ++s) {
    const std::vector<ScriptName>& names = ledger.Scripts[s].Names;
    for (std::size_t n = 0; n < names.size(); ++n) {
      const int match = Match(FoldedName(names[n].Name), folded);
      if (match >= 0) found.push_back({match, {static_cast<int>(s), static_cast<int>(n)}});
    }
  }
  // Stable, so names of equal rank keep the ledger's order.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FoundName> out;
  out.reserve(found.size());
  for (const auto& [match, name] : found) out.push_back(name);
  return out;
}

}  // namespace varnel
