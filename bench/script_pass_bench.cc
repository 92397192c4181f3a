// The script pass alone, in process: bytes per second over plain, compact,
// reference-dense and typical text, without process start, reading or
// writing, so a change to the hot path can be judged on its own; memcpy of
// the same bytes as the line to measure against. Also the declaration
// parser, per declaration.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/corpus.h"
#include "compiler/decl/declarations.h"
#include "compiler/stage/run_state.h"
#include "compiler/translate/script_pass.h"

namespace varnel::bench {
namespace {

void Start(SourceCursor& cursor, const std::string& bytes) {
  InitCursor(cursor, bytes.data(), static_cast<std::int32_t>(bytes.size()), kLF);
}

// 8 MiB of script of the kind, with 1 000 declarations.
Corpus PassCorpus(ScriptKind kind) {
  CorpusOptions options;
  options.Kind = kind;
  options.ScriptBytes = 8 << 20;
  options.Declarations = 1000;
  return MakeCorpus(options);
}

void TranslateCorpus(benchmark::State& bm, ScriptKind kind) {
  const Corpus corpus = PassCorpus(kind);
  RunState state;
  Start(state.Cursor, corpus.Declarations);
  ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants);
  state.Output.Reserve(corpus.Script.size() + 4096);
  for (auto _ : bm) {
    Start(state.Cursor, corpus.Script);
    state.Output.Clear();
    state.LocalVariables.Clear();
    ScriptPass pass{state.Cursor, state.GlobalVariables, state.Constants, state.LocalVariables, state.Output};
    TranslateScript(pass);
    benchmark::DoNotOptimize(state.Output.bytes().data());
  }
  bm.SetBytesProcessed(bm.iterations() * static_cast<std::int64_t>(corpus.Script.size()));
}

// The reference line: memcpy of the same bytes into a buffer of the same
// size, what a pass that only copied would cost.
void CopyCorpus(benchmark::State& bm, ScriptKind kind) {
  const Corpus corpus = PassCorpus(kind);
  std::string copy(corpus.Script.size(), '\0');
  for (auto _ : bm) {
    std::memcpy(copy.data(), corpus.Script.data(), corpus.Script.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  bm.SetBytesProcessed(bm.iterations() * static_cast<std::int64_t>(corpus.Script.size()));
}

void ParseCorpusDeclarations(benchmark::State& bm) {
  CorpusOptions options;
  options.Declarations = static_cast<std::size_t>(bm.range(0));
  options.ScriptBytes = 1;
  const Corpus corpus = MakeCorpus(options);
  for (auto _ : bm) {
    RunState state;
    Start(state.Cursor, corpus.Declarations);
    ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants);
    benchmark::DoNotOptimize(state.GlobalVariables.size());
  }
  bm.SetItemsProcessed(bm.iterations() * bm.range(0));
  bm.SetBytesProcessed(bm.iterations() * static_cast<std::int64_t>(corpus.Declarations.size()));
}

BENCHMARK_CAPTURE(CopyCorpus, memcpy, ScriptKind::Plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TranslateCorpus, plain, ScriptKind::Plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TranslateCorpus, compact, ScriptKind::Compact)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TranslateCorpus, dense, ScriptKind::Dense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TranslateCorpus, typical, ScriptKind::Typical)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseCorpusDeclarations)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel::bench

BENCHMARK_MAIN();
