#include "analysis/output_map.h"

#include <gtest/gtest.h>

#include <variant>

#include "analysis/pair_output.h"
#include "bench/corpus.h"
#include "test_text.h"

namespace varnel {
namespace {

// LONG's text holds a line end: the compiler drops the CR.
const std::string kDeclarations = "(HERO) = 'Sir'\r\n(LONG) = 'one two\r\nthree'\r\nGOLD = v100\r\nHP[3] = y5\r\n";

OutputMap MapOf(const std::string& script) {
  const std::optional<std::string> output = CompilePair(kDeclarations, script);
  EXPECT_TRUE(output) << script;
  std::optional<OutputMap> map = OutputMap::Build(PairAnalysis::Analyse(kDeclarations, script), script, *output);
  EXPECT_TRUE(map) << script;
  return std::move(*map);
}

// Each game place of the output and the script place (line, column) it maps
// to, {0, 0} for none.
TEST(OutputMap, MapsEveryKindOfByte) {
  struct Query {
    GamePlace game;
    std::int32_t line, column;
  };
  struct Case {
    std::string script;
    std::vector<Query> queries;
  };
  const std::vector<Case> cases = {
      // Plain text maps to itself, its LF included; a CR is a byte.
      {"ab\r\ncd", {{{1, 1}, 1, 1}, {{1, 3}, 1, 3}, {{1, 4}, 1, 4}, {{2, 2}, 2, 2}}},
      // Each byte of an expansion maps to its reference's first byte.
      {"x$GOLD$y", {{{1, 2}, 1, 2}, {{1, 5}, 1, 2}, {{1, 6}, 1, 8}}},
      {"x@GOLD@y", {{{1, 2}, 1, 2}, {{1, 4}, 1, 2}, {{1, 5}, 1, 8}}},
      {"$GOLD[2]$z $HP[-1]$", {{{1, 4}, 1, 1}, {{1, 5}, 1, 10}, {{1, 7}, 1, 12}, {{1, 8}, 1, 12}}},
      {"(hero)!", {{{1, 3}, 1, 1}, {{1, 4}, 1, 7}}},
      // A constant's line end makes a new output line inside the expansion.
      {"q\n (LONG)z", {{{2, 2}, 2, 2}, {{3, 1}, 2, 2}, {{3, 6}, 2, 8}}},
      // A declaration ended by its line end leaves no line behind.
      {"~X = v5\n$X$\nq", {{{1, 1}, 2, 1}, {{1, 3}, 2, 4}, {{2, 1}, 3, 1}}},
      {"~X = v5 \r\n$X$\r\nq", {{{1, 3}, 2, 4}, {{1, 4}, 2, 5}, {{2, 1}, 3, 1}}},
      // Ended by ";", the rest of its line stays.
      {"a~X = v5; b\nc", {{{1, 2}, 1, 10}, {{1, 3}, 1, 11}, {{2, 1}, 2, 1}}},
      {"a~~b\n~~~Y = v1\n@Y@", {{{1, 2}, 1, 4}, {{2, 1}, 3, 1}}},
      // Compaction drops SPACE and LF; the accents leave nothing.
      {"a b`c d\ne`f g",
       {{{1, 3}, 1, 3}, {{1, 4}, 1, 5}, {{1, 5}, 1, 7}, {{1, 6}, 2, 1}, {{1, 7}, 2, 3}, {{1, 8}, 2, 4}}},
      // A CR LF in compaction leaves its CR, which the game counts on the line.
      {"`x y\r\nz", {{{1, 2}, 1, 4}, {{1, 3}, 1, 5}, {{1, 4}, 2, 1}}},
      // An expansion keeps its blanks in compaction.
      {"`a (LONG)", {{{1, 1}, 1, 2}, {{1, 4}, 1, 4}, {{2, 1}, 1, 4}}},
      // Places past the end: behind a line's LF, past the last line, 0.
      {"ab\ncd", {{{1, 4}, 0, 0}, {{2, 3}, 0, 0}, {{3, 1}, 0, 0}, {{0, 1}, 0, 0}, {{1, 0}, 0, 0}}},
      {"ab\n", {{{1, 3}, 1, 3}, {{2, 1}, 0, 0}}},
  };
  for (const Case& c : cases) {
    const OutputMap map = MapOf(c.script);
    for (const Query& q : c.queries) {
      const std::optional<ScriptPlace> place = map.ScriptPlaceOf(q.game);
      const std::string what = c.script + " at " + std::to_string(q.game.Line) + ":" + std::to_string(q.game.Pos);
      if (q.line == 0) {
        EXPECT_FALSE(place) << what;
        continue;
      }
      ASSERT_TRUE(place) << what;
      EXPECT_EQ(q.line, place->Line) << what;
      EXPECT_EQ(q.column, place->Column) << what;
    }
  }
}

TEST(OutputMap, ScriptLineToTheOutputLinesItBecame) {
  // Output: "abv100\n" "cd\n" "one two\n" "three\n" "e".
  const std::string script = "~X = v5\nab$GOLD$\n`c\nd`\n(LONG)\ne";
  const OutputMap map = MapOf(script);
  const std::vector<std::vector<std::int32_t>> expected = {{}, {1}, {2}, {2}, {3, 4}, {5}, {}};
  for (std::size_t line = 0; line < expected.size(); ++line) {
    EXPECT_EQ(expected[line], map.OutputLines(static_cast<std::int32_t>(line) + 1)) << "script line " << line + 1;
  }
  EXPECT_EQ(std::vector<std::int32_t>{}, map.OutputLines(0));
}

// The map is held to the compiler's bytes: an output that is not exactly
// what the walk emits gives no map rather than a wrong one.
TEST(OutputMap, NoMapForAnOutputTheScriptDoesNotMake) {
  const std::string script = "a $GOLD$ (HERO)\n~X = v1\nb";
  const PairAnalysis analysis = PairAnalysis::Analyse(kDeclarations, script);
  const std::string output = *CompilePair(kDeclarations, script);
  ASSERT_EQ("a v100 Sir\nb", output);
  EXPECT_TRUE(OutputMap::Build(analysis, script, output));
  for (const std::string wrong : {"a v100 Sir\nB", "a v100 Sir\n", "a v100 Sir\nbb", "a v101 Sir\nb", ""}) {
    EXPECT_FALSE(OutputMap::Build(analysis, script, wrong)) << wrong;
  }
  const std::string broken = "a $NOPE$ b";
  EXPECT_FALSE(OutputMap::Build(PairAnalysis::Analyse(kDeclarations, broken), broken, "a  b"));
}

TEST(OutputMap, StaleOutputIsSaidSo) {
  const std::string script = "!!VR$GOLD$:S1;\n";
  EXPECT_TRUE(std::holds_alternative<OutputMap>(MapPairOutput(kDeclarations, script, "!!VRv100:S1;\n")));
  const std::string stale = W(u8"вывод старше исходников: перекомпилируйте");
  for (const auto& [declarations, on_disk] : std::vector<std::pair<std::string, std::string>>{
           {kDeclarations, "!!VRv100:S1;\r\n"},    // an older compile
           {"GOLD = v101\r\n", "!!VRv100:S1;\n"},  // the declarations changed since
           {"X = v1\r\n", "!!VRv100:S1;\n"},       // the sources do not compile now
       }) {
    const auto map = MapPairOutput(declarations, script, on_disk);
    ASSERT_TRUE(std::holds_alternative<std::string>(map)) << on_disk;
    EXPECT_EQ(stale, std::get<std::string>(map));
  }
}

// Over generated scripts of every kind: each output byte maps to a byte that
// either is it or begins a reference, in order, and each output line's first
// byte belongs to one of the lines its script line became.
TEST(OutputMap, HoldsOverGeneratedPairs) {
  for (const bench::ScriptKind kind :
       {bench::ScriptKind::Typical, bench::ScriptKind::Compact, bench::ScriptKind::Dense, bench::ScriptKind::Locals}) {
    bench::CorpusOptions options;
    options.Kind = kind;
    options.ScriptBytes = 20000;
    options.Declarations = 50;
    options.Locals = 200;
    options.ClearEvery = 50;
    const bench::Corpus corpus = bench::MakeCorpus(options);
    const std::string output = *CompilePair(corpus.Declarations, corpus.Script);
    const std::optional<OutputMap> map =
        OutputMap::Build(PairAnalysis::Analyse(corpus.Declarations, corpus.Script), corpus.Script, output);
    ASSERT_TRUE(map) << static_cast<int>(kind);
    std::int32_t last = -1;
    for (std::int32_t at = 0; at < static_cast<std::int32_t>(output.size()); ++at) {
      const std::int32_t from = *map->ScriptOffset(at);
      const char b = corpus.Script[static_cast<std::size_t>(from)];
      ASSERT_TRUE(b == output[static_cast<std::size_t>(at)] || b == '$' || b == '@' || b == '(') << at;
      ASSERT_LE(last, from) << at;
      last = from;
    }
    EXPECT_FALSE(map->ScriptOffset(static_cast<std::int32_t>(output.size())));
    for (std::int32_t line = 1; line <= map->OutputLineCount(); ++line) {
      const std::optional<ScriptPlace> place = map->ScriptPlaceOf({line, 1});
      if (!place) {  // only the empty line behind a last LF has no first byte
        ASSERT_EQ(map->OutputLineCount(), line);
        ASSERT_EQ('\n', output.back());
        continue;
      }
      const std::vector<std::int32_t> lines = map->OutputLines(place->Line);
      ASSERT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << "output line " << line;
    }
  }
}

}  // namespace
}  // namespace varnel
