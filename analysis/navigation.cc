// What stands at an offset, and where a name is used.
#include <algorithm>

#include "analysis/pair_analysis.h"

namespace varnel {

namespace {

// The cursor may stand right behind a name, where editors leave it.
bool OnName(const ByteSpan& name, std::int32_t offset) { return offset >= name.Begin && offset <= name.End; }

}  // namespace

const Reference* PairAnalysis::ReferenceAt(PairFile file, std::int32_t offset) const {
  if (file != PairFile::Script) return nullptr;
  // References are in the order of the script and never overlap.
  const auto after = std::upper_bound(References.begin(), References.end(), offset,
                                      [](std::int32_t at, const Reference& r) { return at < r.Whole.Begin; });
  if (after == References.begin()) return nullptr;
  const Reference& reference = *(after - 1);
  return reference.Whole.Contains(offset) ? &reference : nullptr;
}

int PairAnalysis::DeclarationAt(PairFile file, std::int32_t offset) const {
  if (const Reference* reference = ReferenceAt(file, offset)) return reference->Target;
  for (std::size_t i = 0; i < Declarations.size(); ++i) {
    if (Declarations[i].File == file && OnName(Declarations[i].NameSpan, offset)) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::pair<PairFile, ByteSpan>> PairAnalysis::Uses(int declaration) const {
  std::vector<std::pair<PairFile, ByteSpan>> uses;
  if (declaration < 0 || static_cast<std::size_t>(declaration) >= Declarations.size()) return uses;
  const Declaration& declared = Declarations[static_cast<std::size_t>(declaration)];
  uses.emplace_back(declared.File, declared.NameSpan);
  for (const Reference& reference : References) {
    if (reference.Target == declaration) uses.emplace_back(PairFile::Script, reference.NameSpan);
  }
  return uses;
}

std::vector<int> PairAnalysis::Symbols(PairFile file) const {
  std::vector<int> symbols;
  for (std::size_t i = 0; i < Declarations.size(); ++i) {
    if (Declarations[i].File == file) symbols.push_back(static_cast<int>(i));
  }
  return symbols;
}

}  // namespace varnel
