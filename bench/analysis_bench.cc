// The language server's analysis of a pair, in process: the compiler's stages
// with the listener that collects every declaration and reference, and the
// bare check of the first error, against the pass alone in
// script_pass_bench.
#include <benchmark/benchmark.h>

#include "analysis/output_map.h"
#include "analysis/pair_analysis.h"
#include "analysis/pair_output.h"
#include "bench/corpus.h"

namespace varnel::bench {
namespace {

Corpus TypicalPair(std::size_t script_bytes) {
  CorpusOptions options;
  options.ScriptBytes = script_bytes;
  options.Declarations = 1000;
  return MakeCorpus(options);
}

void Analyse(benchmark::State& bm) {
  const Corpus corpus = TypicalPair(static_cast<std::size_t>(bm.range(0)));
  for (auto _ : bm) {
    const PairAnalysis analysis = PairAnalysis::Analyse(corpus.Declarations, corpus.Script);
    benchmark::DoNotOptimize(analysis.References.data());
  }
  bm.SetBytesProcessed(bm.iterations() * static_cast<std::int64_t>(corpus.Script.size()));
}

void Check(benchmark::State& bm) {
  const Corpus corpus = TypicalPair(static_cast<std::size_t>(bm.range(0)));
  for (auto _ : bm) benchmark::DoNotOptimize(PairAnalysis::Check(corpus.Declarations, corpus.Script));
  bm.SetBytesProcessed(bm.iterations() * static_cast<std::int64_t>(corpus.Script.size()));
}

void Complete(benchmark::State& bm) {
  const Corpus corpus = TypicalPair(100 << 10);
  const std::string script = corpus.Script + "\n!!VR$";
  const PairAnalysis analysis = PairAnalysis::Analyse(corpus.Declarations, script);
  for (auto _ : bm)
    benchmark::DoNotOptimize(analysis.Complete(PairFile::Script, static_cast<std::int32_t>(script.size())));
}

// The line map from an analysis and an output already at hand: the walk
// over the script, held to the output byte by byte.
void BuildOutputMap(benchmark::State& bm) {
  const Corpus corpus = TypicalPair(static_cast<std::size_t>(bm.range(0)));
  const PairAnalysis analysis = PairAnalysis::Analyse(corpus.Declarations, corpus.Script);
  const std::string output = *CompilePair(corpus.Declarations, corpus.Script);
  for (auto _ : bm) benchmark::DoNotOptimize(OutputMap::Build(analysis, corpus.Script, output));
  bm.SetBytesProcessed(bm.iterations() * static_cast<std::int64_t>(corpus.Script.size()));
}

// A game place to its script place, over output lines spread through the file.
void QueryOutputMap(benchmark::State& bm) {
  const Corpus corpus = TypicalPair(static_cast<std::size_t>(bm.range(0)));
  const std::string output = *CompilePair(corpus.Declarations, corpus.Script);
  const OutputMap map =
      *OutputMap::Build(PairAnalysis::Analyse(corpus.Declarations, corpus.Script), corpus.Script, output);
  std::int32_t line = 1;
  for (auto _ : bm) {
    benchmark::DoNotOptimize(map.ScriptPlaceOf({line, 1}));
    line = (line + 7919) % map.OutputLineCount() + 1;
  }
}

BENCHMARK(BuildOutputMap)->Arg(100 << 10)->Arg(10 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(QueryOutputMap)->Arg(10 << 20)->Unit(benchmark::kNanosecond);
BENCHMARK(Analyse)->Arg(100 << 10)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(Check)->Arg(100 << 10)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(Complete)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varnel::bench

BENCHMARK_MAIN();
