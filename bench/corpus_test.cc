/*
 * Tests the corpus generator that feeds the benchmarks, running its scripts through the real
 * Compile. Each test fills a CorpusOptions, calls MakeCorpus and inspects the returned strings, so
 * no state passes between tests. They hold the generator to scripts that compile without a
 * message, to bytes that depend on the seed, and to a typical script with every listed construct
 * at a known reference density.
 */
#include "bench/corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "fake_platform.h"

namespace varnel::bench {
namespace {

bool HasSpecialByte(std::string_view text) { return text.find_first_of("$@(~`") != std::string_view::npos; }
// Special bytes that no expansion yields ("$" does: v$1F is a declared value).
bool HasStrayByte(std::string_view text) { return text.find_first_of("@(~`") != std::string_view::npos; }

// Every kind compiles without a message for several seeds, so a benchmark
// never measures an early failure.
TEST(Corpus, EveryKindCompiles) {
  const struct {
    // The kind is paired with a declaration count; Typical runs a second time with only 3, so that
    // a tiny pool of names is covered too.
    ScriptKind kind;
    std::size_t declarations;
  } cases[] = {{ScriptKind::Typical, 1000}, {ScriptKind::Typical, 3},  {ScriptKind::Simple, 100},
               {ScriptKind::Plain, 10},     {ScriptKind::Compact, 50}, {ScriptKind::Dense, 200},
               {ScriptKind::Locals, 100}};
  for (const auto& c : cases) {
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
      CorpusOptions options;
      options.Seed = seed;
      options.Declarations = c.declarations;
      options.ScriptBytes = 64 * 1024;
      options.Kind = c.kind;
      // Set for every kind but meant for Locals, where 2500 exceeds the default ClearEvery of 1000
      // twice over.
      options.Locals = 2500;
      const Corpus corpus = MakeCorpus(options);
      const CompileResult result = Compile(corpus.Declarations, corpus.Script);
      const auto kind = static_cast<int>(c.kind);
      // ASSERT leaves the whole test at the first message, so later kinds and seeds do not run;
      // the EXPECT checks below let the loop go on.
      ASSERT_EQ("", result.message) << "kind " << kind << " seed " << seed;
      EXPECT_EQ(0, result.status);
      // A Locals script is sized by its number of declarations, not by ScriptBytes.
      if (c.kind != ScriptKind::Locals) {
        EXPECT_EQ(options.ScriptBytes, corpus.Script.size()) << kind;
      }
      // A stray "~" or grave accent in plain text would silently eat text.
      EXPECT_FALSE(HasStrayByte(result.output)) << kind;
    }
  }
}

TEST(Corpus, PlainScriptsComeOutUnchanged) {
  CorpusOptions options;
  options.Kind = ScriptKind::Plain;
  options.ScriptBytes = 10000;
  const Corpus corpus = MakeCorpus(options);
  // Checked first, since equal output proves little if the script held something to expand.
  EXPECT_FALSE(HasSpecialByte(corpus.Script));
  EXPECT_EQ(corpus.Script, Compile(corpus.Declarations, corpus.Script).output);
}

TEST(Corpus, TheSeedDecidesTheBytes) {
  CorpusOptions options;
  options.ScriptBytes = 20000;
  const Corpus first = MakeCorpus(options);
  EXPECT_EQ(first.Script, MakeCorpus(options).Script);
  EXPECT_EQ(first.Declarations, MakeCorpus(options).Declarations);
  options.Seed = 2;
  EXPECT_NE(first.Script, MakeCorpus(options).Script);
}

TEST(Corpus, TypicalScriptsUseEveryConstruct) {
  CorpusOptions options;
  options.ScriptBytes = 256 * 1024;
  const Corpus corpus = MakeCorpus(options);
  for (const std::string_view construct : {"$", "@", "(", "\n~LOC_", "~~", "`", "[$A]@", "\r\n"}) {
    EXPECT_NE(std::string::npos, corpus.Script.find(construct)) << construct;
  }
  for (const std::string_view construct : {"\r\n; ", "\r\n(", "]", "= v", "=v", "$", "0x", "; "}) {
    EXPECT_NE(std::string::npos, corpus.Declarations.find(construct)) << construct;
  }
  // About one reference per 25 bytes.
  const auto references = static_cast<double>(std::count(corpus.Script.begin(), corpus.Script.end(), '$') / 2 +
                                              std::count(corpus.Script.begin(), corpus.Script.end(), '@') / 2 +
                                              std::count(corpus.Script.begin(), corpus.Script.end(), '('));
  // "$" and "@" are halved above because they come in pairs, while "(" counts once. For 262144
  // bytes the bounds below allow 8193 to 13107 references.
  const double bytes_per_reference = static_cast<double>(corpus.Script.size()) / references;
  EXPECT_GT(bytes_per_reference, 20);
  EXPECT_LT(bytes_per_reference, 32);
}

}  // namespace
}  // namespace varnel::bench
