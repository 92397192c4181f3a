#include "bench/corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "compiler/decl/declarations.h"
#include "compiler/stage/compile_error.h"
#include "compiler/stage/run_state.h"
#include "compiler/translate/script_pass.h"
#include "deaf_listener.h"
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
      options.Locals = 2500;
      const Corpus corpus = MakeCorpus(options);
      const CompileResult result = Compile(corpus.Declarations, corpus.Script);
      const auto kind = static_cast<int>(c.kind);
      ASSERT_EQ("", result.message) << "kind " << kind << " seed " << seed;
      EXPECT_EQ(0, result.status);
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
  const double bytes_per_reference = static_cast<double>(corpus.Script.size()) / references;
  EXPECT_GT(bytes_per_reference, 20);
  EXPECT_LT(bytes_per_reference, 32);
}

// The pass over script in the form given, or with a listener: its output
// or its message.
std::string Translate(const std::string& declarations, const std::string& script, PassListener* listener,
                      PassForm form = PassForm::Baseline) {
  RunState state;
  InitCursor(state.Cursor, declarations.data(), static_cast<std::int32_t>(declarations.size()), kLF);
  ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants);
  InitCursor(state.Cursor, script.data(), static_cast<std::int32_t>(script.size()), kLF);
  ScriptPass pass{state.Cursor, state.GlobalVariables, state.Constants, state.LocalVariables, state.Output};
  pass.Listener = listener;
  try {
    TranslateScript(pass, form);
  } catch (const CompileError& error) {
    return "failed: " + error.message.Bytes();
  }
  return std::string(state.Output.bytes());
}

// The pass's shortcuts for the usual references, in each form this
// processor runs, against the handlers alone, on every kind of script and
// on copies with a few bytes changed at random: outputs and messages, with
// the lines they name, agree.
TEST(Corpus, ShortcutsAgreeWithTheHandlers) {
  static constexpr std::string_view kBytes = "$@()[]~`\n\r;= -0x9aZ\xC0\xE0";
  DeafListener deaf;
  std::uint64_t random = 12345;
  const auto next = [&random](std::size_t n) {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>((random >> 33) % n);
  };
  for (const ScriptKind kind : {ScriptKind::Typical, ScriptKind::Dense, ScriptKind::Compact, ScriptKind::Locals}) {
    CorpusOptions options;
    options.Kind = kind;
    options.Declarations = 300;
    options.ScriptBytes = 16 * 1024;
    options.Locals = 400;
    const Corpus corpus = MakeCorpus(options);
    const auto agree = [&](const std::string& script) {
      const std::string heard = Translate(corpus.Declarations, script, &deaf);
      for (const PassForm form : {PassForm::Baseline, PassForm::Shuffle, PassForm::Wide}) {
        if (ProcessorRuns(form)) {
          EXPECT_EQ(heard, Translate(corpus.Declarations, script, nullptr, form)) << static_cast<int>(form);
        }
      }
      return !::testing::Test::HasFailure();
    };
    ASSERT_TRUE(agree(corpus.Script)) << static_cast<int>(kind);
    for (int round = 0; round < 300; ++round) {
      std::string script = corpus.Script;
      for (std::size_t changes = 1 + next(3); changes != 0; --changes) {
        script[next(script.size())] = kBytes[next(kBytes.size())];
      }
      // Cut a few at the end, where the shortcuts have less to read.
      script.resize(script.size() - next(40));
      ASSERT_TRUE(agree(script)) << static_cast<int>(kind) << " round " << round;
    }
  }
}

}  // namespace
}  // namespace varnel::bench
