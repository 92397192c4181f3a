/*
 * Finds the places in one script that touch a range of registers, from three sources: its named
 * claims, its references resolved to a number, and a new scan of the text for raw registers. The
 * pieces are gathered source by source and sorted into reading order only at the end.
 */
#include "mod/register_uses.h"

#include <algorithm>

#include "compiler/decl/typed_value.h"
#include "mod/raw_registers.h"

namespace varnel {

std::vector<RegisterUse> RegisterUses(const LedgerScript& script, const ScriptClaims& claims, unsigned char kind,
                                      std::int64_t first, std::int64_t count) {
  const auto within = [&](std::int64_t number) { return number >= first && number < first + count; };
  std::vector<RegisterUse> uses;
  for (const Claim& claim : claims.Claims) {
    // Raw claims record just the first use of a register; the scan below finds every one, and
    // taking both would list the first twice.
    if (claim.Way == ClaimWay::Raw || claim.Kind != kind) continue;
    // Two ranges overlap: a block v110 to v113 is found when asked for v112 alone.
    if (claim.First < first + count && first < claim.First + claim.Count) uses.push_back({claim.File, claim.Span});
  }
  std::vector<ByteSpan> skip;
  if (script.Analysis != nullptr) {
    const PairAnalysis& analysis = *script.Analysis;
    // A reference stands for its name's register moved on by its index.
    for (const Reference& reference : analysis.References) {
      // A negative target has no declaration to index.
      if (reference.Target < 0 || reference.Kind == NameKind::Constant) continue;
      const TVar value = ParseTypedValue(analysis.Declarations[static_cast<std::size_t>(reference.Target)].Value);
      if (value.Kind == kind && within(std::int64_t{value.Number} + reference.Index)) {
        uses.push_back({PairFile::Script, reference.NameSpan});
      }
    }
    skip = OwnConstructs(analysis);
  }
  for (const RawRegister& raw : FindRawRegisters(script.Script, skip)) {
    if (raw.Kind == kind && within(raw.Number)) uses.push_back({PairFile::Script, raw.Span});
  }
  std::sort(uses.begin(), uses.end(), [](const RegisterUse& a, const RegisterUse& b) {
    return std::tie(a.File, a.Span.Begin) < std::tie(b.File, b.Span.Begin);
  });
  return uses;
}

}  // namespace varnel
