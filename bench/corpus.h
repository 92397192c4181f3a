// Realistic compiler inputs of any size, the same bytes for the same seed on
// every machine: a declaration file and an ERM script that compile cleanly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel::bench {

enum class ScriptKind {
  Typical,  // references, constants, locals with "~~", compact stretches, Russian text
  Simple,   // only unindexed global and constant references: what sed can do too
  Plain,    // no special byte at all: the output equals the script
  Compact,  // almost all text inside compact stretches
  Dense,    // reference after reference
  Locals,   // script-local declarations, each used once, "~~" every ClearEvery
};

struct CorpusOptions {
  std::uint64_t Seed = 1;
  std::size_t Declarations = 1000;  // constants and variables of the declaration file
  std::size_t ScriptBytes = 1 << 20;
  ScriptKind Kind = ScriptKind::Typical;
  std::size_t BytesPerReference = 25;  // Typical and Simple aim at this density
  std::size_t Locals = 0;              // Locals kind: how many declarations
  std::size_t ClearEvery = 1000;       // Locals kind: "~~" after this many
};

struct Corpus {
  std::string Declarations;  // the .txt file, CR LF lines
  std::string Script;        // the .erm file; exactly ScriptBytes long except for Locals
  std::string SedScript;     // one s/// per reference form of each declared name
};

Corpus MakeCorpus(const CorpusOptions& options);

}  // namespace varnel::bench
