// The register ledger of a generated 300-pair mod, in process: a pair's
// claims collected (its analysis included), the join of every script's
// claims, and one script's claims replaced, as a keystroke in the language
// server replaces them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/pair_analysis.h"
#include "bench/mod_corpus.h"
#include "mod/register_ledger.h"

namespace varnel::bench {
namespace {

ScriptClaims ClaimsOf(const ModPair& pair) {
  const PairAnalysis analysis = PairAnalysis::Analyse(pair.Declarations, pair.Script);
  return CollectClaims({pair.Name + ".txt", pair.Name + ".erm", pair.Declarations, pair.Script, &analysis});
}

struct Mod {
  std::vector<ModPair> Pairs = MakeMod({});
  std::vector<ScriptClaims> Claims;
  Mod() {
    for (const ModPair& pair : Pairs) Claims.push_back(ClaimsOf(pair));
  }
};

const Mod& TheMod() {
  static const Mod mod;
  return mod;
}

void CollectOnePair(benchmark::State& bm) {
  const ModPair& pair = TheMod().Pairs[19];
  for (auto _ : bm) benchmark::DoNotOptimize(ClaimsOf(pair).Claims.data());
  bm.SetBytesProcessed(bm.iterations() * static_cast<std::int64_t>(pair.Script.size() + pair.Declarations.size()));
}

void JoinEveryScript(benchmark::State& bm) {
  for (auto _ : bm) {
    bm.PauseTiming();
    std::vector<ScriptClaims> claims = TheMod().Claims;
    bm.ResumeTiming();
    benchmark::DoNotOptimize(RegisterLedger::Join(std::move(claims)).Claims.data());
  }
}

// Pair 19 writes raw into its neighbour's variable on its last line; the
// other version of it does not, so each replacement moves warnings of both.
void ReplaceOneScript(benchmark::State& bm) {
  const Mod& mod = TheMod();
  RegisterLedger ledger = RegisterLedger::Join(mod.Claims);
  ModPair other = mod.Pairs[19];
  other.Script.erase(other.Script.rfind("!!VRv"));
  const std::vector<ScriptClaims> versions = {ClaimsOf(other), mod.Claims[19]};
  std::size_t turn = 0;
  for (auto _ : bm) {
    bm.PauseTiming();
    ScriptClaims claims = versions[turn++ % 2];
    bm.ResumeTiming();
    ledger.Replace(19, std::move(claims));
    benchmark::DoNotOptimize(ledger.Claims.data());
  }
}

BENCHMARK(CollectOnePair)->Unit(benchmark::kMicrosecond);
BENCHMARK(JoinEveryScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplaceOneScript)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varnel::bench

BENCHMARK_MAIN();
