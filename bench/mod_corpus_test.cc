// The generated mod compiles pair by pair, so the mod tool's benchmarks
// never measure an early failure, and it has the collisions it promises.
#include "bench/mod_corpus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/pair_analysis.h"
#include "mod/register_ledger.h"

namespace varnel::bench {
namespace {

TEST(ModCorpus, CompilesAndCollidesAsPromised) {
  for (const std::uint64_t seed : {1u, 2u}) {
    ModOptions options;
    options.Seed = seed;
    options.Pairs = 30;
    options.ScriptBytes = 8 << 10;
    const std::vector<ModPair> mod = MakeMod(options);
    ASSERT_EQ(30u, mod.size());
    EXPECT_EQ(mod.back().Script, MakeMod(options).back().Script);  // the same bytes for the same seed
    std::vector<std::unique_ptr<PairAnalysis>> analyses;
    std::vector<ScriptClaims> claims;
    for (const ModPair& pair : mod) {
      analyses.push_back(std::make_unique<PairAnalysis>(PairAnalysis::Analyse(pair.Declarations, pair.Script)));
      EXPECT_FALSE(analyses.back()->Error) << pair.Name << ": " << analyses.back()->Error->Text;
      claims.push_back(CollectClaims(
          {pair.Name + ".txt", pair.Name + ".erm", pair.Declarations, pair.Script, analyses.back().get()}));
    }
    const RegisterLedger ledger = RegisterLedger::Join(std::move(claims));
    std::size_t warnings = 0;
    std::size_t on_borrowed = 0;
    std::size_t on_state = 0;
    for (const ScriptClaims& script : ledger.Scripts) {
      for (const LedgerWarning& warning : script.Warnings) {
        ++warnings;
        const std::string text = warning.Text.Bytes();
        on_borrowed += text.find("BORROWED_") != std::string::npos ? 1u : 0u;
        on_state += text.find("QUEST_STATE") != std::string::npos ? 1u : 0u;
      }
    }
    // Pairs 9, 19 and 29 borrow their neighbour's register: the neighbour's
    // warning names the borrower. QUEST_STATE is v500 in pairs 0 and 15 and
    // v501 in pair 24: one warning in each of the three.
    EXPECT_EQ(3u, on_borrowed) << seed;
    EXPECT_EQ(3u, on_state) << seed;
    EXPECT_LT(warnings, 40u) << seed;
  }
}

}  // namespace
}  // namespace varnel::bench
