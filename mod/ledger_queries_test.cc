// What the ledger answers about the whole mod: where a register is touched,
// which names a query finds, which registers are free, and the fix that
// moves a colliding name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/pair_output.h"
#include "mod/ledger_test_mod.h"
#include "mod/name_search.h"
#include "mod/register_move.h"
#include "mod/register_uses.h"
#include "test_text.h"

namespace varnel {
namespace {

using testing_mod::Mod;
using testing_mod::Source;
using Lines = std::vector<std::string>;

// quest and hero both put a name on v100, old writes it raw; hero reaches
// v50 through an index on a name of one register.
std::vector<Source> DragonGold() {
  return {
      {"quest", W("GOLD = v100\r\nARMY[4] = v110\r\nS = z-1\r\nT[2] = z-3\r\n(BONUS) = 'первая строка\r\nвторая'\r\n"),
       "!!VR$GOLD$:S1; ^v100^ v100\n; v100 in a comment\n!!VR$ARMY[2]$:S3 v100;"},
      {"hero", "HP = v100\r\nX = v1\r\n", "~T = w5\n!!VR$HP$:S$X[99]$+@X[49]@;\n!!VR$T$:S1;"},
      {"old", "", "!!VRv100:Sv1000+vv100;\n!!VRw5:S1;", true},
  };
}

TEST(LedgerQueries, FindsEveryPlaceThatTouchesARegister) {
  const Mod mod(DragonGold());
  struct Case {
    unsigned char kind;
    std::int64_t first;
    std::int64_t count;
    Lines uses;  // "file: text at the place"
  };
  const std::vector<Case> cases = {
      // Names, references (an index on a one-register name included), raw
      // uses in commands; never a string, a comment or a longer word.
      {'v',
       100,
       1,
       {"quest.txt: GOLD", "quest.erm: GOLD", "quest.erm: v100", "hero.txt: HP", "hero.erm: HP", "hero.erm: X",
        "old.erm: v100"}},
      // A block is found by any of its registers, a reference by the one its
      // index gives.
      {'v', 112, 1, {"quest.txt: ARMY", "quest.erm: ARMY"}},
      {'v', 111, 1, {"quest.txt: ARMY"}},
      {'v', 50, 1, {"hero.erm: X"}},
      // A local name, and a raw use of its register in another script.
      {'w', 5, 1, {"hero.erm: T", "hero.erm: T", "old.erm: w5"}},
      {'z', -3, 2, {"quest.txt: T"}},
      {'v', 101, 9, {}},
  };
  for (const Case& c : cases) {
    Lines found;
    for (std::size_t s = 0; s < mod.scripts.size(); ++s) {
      const LedgerScript& script = mod.scripts[s];
      const bool touches = mod.ledger.Touches(static_cast<int>(s), c.kind, c.first, c.count);
      const std::vector<RegisterUse> uses = RegisterUses(script, mod.ledger.Scripts[s], c.kind, c.first, c.count);
      // The ledger alone says which scripts are worth a look.
      EXPECT_EQ(touches, !uses.empty()) << script.ScriptLabel << " " << c.kind << c.first;
      for (const RegisterUse& use : uses) {
        const bool txt = use.File == PairFile::Declarations;
        const std::string_view text = txt ? script.Declarations : script.Script;
        found.push_back((txt ? script.DeclarationsLabel : script.ScriptLabel) + ": " +
                        std::string(text.substr(static_cast<std::size_t>(use.Span.Begin),
                                                static_cast<std::size_t>(use.Span.End - use.Span.Begin))));
      }
    }
    EXPECT_EQ(c.uses, found) << c.kind << c.first << "+" << c.count;
  }
}

TEST(LedgerQueries, FindsNamesOfEveryPair) {
  const Mod mod({{"quest", W("GOLD = v100\r\nGOLD_MAX = v101\r\nOLD_GOLD = v102\r\n(BONUS) = '5'\r\nЗОЛОТО = v103\r\n"),
                  "!!VR$GOLD$:S1;"},
                 {"hero", "GOLDEN[3] = v200\r\nN = 10\r\n", "~GD = y1\n!!VR$GD$:S$N$;"}});
  struct Case {
    std::string query;
    Lines names;  // "name (value) in file"
  };
  const std::vector<Case> cases = {
      // The name, then names that start with it, then names that hold it,
      // then names with its letters in order; any case, either alphabet.
      {"gold",
       {"GOLD (v100) quest.txt", "GOLD_MAX (v101) quest.txt", "GOLDEN (v200) hero.txt", "OLD_GOLD (v102) quest.txt"}},
      {"gd",
       {"GD (y1) hero.erm", "GOLD (v100) quest.txt", "GOLD_MAX (v101) quest.txt", "OLD_GOLD (v102) quest.txt",
        "GOLDEN (v200) hero.txt"}},
      {W("зол"), {W("ЗОЛОТО") + " (v103) quest.txt"}},
      // Constants and names of no register are names too.
      {"n", {"N (10) hero.txt", "BONUS (5) quest.txt", "GOLDEN (v200) hero.txt"}},
      {"xyz", {}},
  };
  for (const Case& c : cases) {
    Lines found;
    for (const FoundName& name : FindNames(mod.ledger, c.query)) {
      const ScriptClaims& script = mod.ledger.Scripts[static_cast<std::size_t>(name.Script)];
      const ScriptName& found_name = script.Names[static_cast<std::size_t>(name.Name)];
      found.push_back(found_name.Name + " (" + found_name.Value + ") " +
                      (found_name.File == PairFile::Declarations ? script.DeclarationsLabel : script.ScriptLabel));
    }
    EXPECT_EQ(c.names, found) << c.query;
  }
  EXPECT_EQ(8u, FindNames(mod.ledger, "").size());
}

TEST(LedgerQueries, AConstantShownInAListIsItsFirstLine) {
  const Mod mod(DragonGold());
  const std::vector<FoundName> found = FindNames(mod.ledger, "bonus");
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ(W("первая строка..."), mod.ledger.Scripts[0].Names[static_cast<std::size_t>(found[0].Name)].Value);
}

TEST(LedgerQueries, FreeRegistersPastEveryClaim) {
  const Mod mod(DragonGold());
  struct Case {
    unsigned char kind;
    std::int64_t from;
    std::int64_t count;
    int script;
    std::int64_t free;
  };
  const std::vector<Case> cases = {
      {'v', 100, 1, -1, 101},                         // GOLD, HP and a raw use on v100
      {'v', 108, 4, -1, 114},                         // a run of four does not fit before ARMY[4] = v110
      {'v', 106, 4, -1, 106},  {'v', 50, 1, -1, 51},  // reached through an index
      {'v', 1, 1, -1, 2},                             // X of hero
      {'v', 1, 1, 2, 1},                              // ... which old does not hold
      {'v', 1000, 1, 2, 1001},                        // old's raw use
      {'z', -1, 1, -1, -4},                           // downwards past S = z-1 and T[2] = z-3
      {'z', -1, 2, -1, -5},                           // two in a row: z-5 and z-4
      {'w', 5, 1, -1, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.free, mod.ledger.FreeRun(c.kind, c.from, c.count, c.script))
        << c.kind << c.from << "+" << c.count << " in " << c.script;
  }
}

// Applies one edit to one of the two texts.
std::string Applied(std::string_view text, const TextEdit& edit) {
  std::string out(text);
  out.replace(static_cast<std::size_t>(edit.Span.Begin), static_cast<std::size_t>(edit.Span.End - edit.Span.Begin),
              edit.NewText);
  return out;
}

TEST(LedgerQueries, MovesTheLaterNameToAFreeRegister) {
  struct Case {
    const char* what;
    std::vector<Source> mod;
    Lines moves;  // "file: title => the declaration's line after the edit", of every warning that has one
  };
  const std::vector<Case> cases = {
      {"two names on one register of a file: the later moves, past every claim of the mod",
       {{"quest", "GOLD = v100\r\nHP = v100 ;; hit points\r\nMANA = v101\r\n", "!!VR$HP$:S1;"},
        {"old", "", "!!VRv102:S1;", true}},
       {"quest.txt: Перенести HP на свободный регистр v103 => HP = v103 ;; hit points"}},
      {"a block over a later name: the name moves",
       {{"quest", "ARMY[4] = v110\r\nMORALE =v112;\r\n", "!!VR$ARMY$:S1;"}},
       {"quest.txt: Перенести MORALE на свободный регистр v114 => MORALE =v114;"}},
      {"a later block over a name: the block moves as a whole",
       {{"quest", "MORALE = v112\r\nARMY[4] = v110\r\nLUCK = v115\r\n", "!!VR$ARMY$:S1;"}},
       {"quest.txt: Перенести ARMY[4] на свободные регистры v116–v119 => ARMY[4] = v116"}},
      {"two scripts on a shared register: each may move its own name, a local one too",
       {{"quest", "GOLD = v100\r\n", "!!VR$GOLD$:S1;"}, {"hero", "X = v1\r\n", "~TMP = v100\n!!VR$TMP$:S$X$;"}},
       {"hero.erm: Перенести TMP на свободный регистр v101 => ~TMP = v101",
        "quest.txt: Перенести GOLD на свободный регистр v101 => GOLD = v101"}},
      {"a register of a trigger: free when its own script holds it nowhere",
       {{"a", "I = y1\r\nJ = y1\r\n", "!!VR$I$:S$J$;"}, {"b", "K = y2\r\n", "!!VR$K$:S1;"}},
       {"a.txt: Перенести J на свободный регистр y2 => J = y2"}},
      {"a name on two registers, a raw use in its own pair: nothing to move",
       {{"quest", "QUEST_STAGE = v101\r\n", "!!VR$QUEST_STAGE$:Sv101;"},
        {"events", "QUEST_STAGE = v401\r\n", "!!VR$QUEST_STAGE$:S2;"}},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<Source> sources = c.mod;
    for (Source& source : sources) {
      source.txt = W(source.txt);
      source.erm = W(source.erm);
    }
    const Mod mod(sources);
    Lines moves;
    for (std::size_t s = 0; s < mod.scripts.size(); ++s) {
      const LedgerScript& script = mod.scripts[s];
      for (const LedgerWarning& warning : mod.ledger.Scripts[s].Warnings) {
        const auto move =
            MoveToFreeRegister(mod.ledger, static_cast<int>(s), warning, script.Declarations, script.Script, true);
        if (!move) continue;
        const bool txt = move->Edit.File == PairFile::Declarations;
        const std::string after = Applied(txt ? script.Declarations : script.Script, move->Edit);
        const auto line_begin = after.rfind('\n', static_cast<std::size_t>(move->Edit.Span.Begin));
        const std::size_t begin = line_begin == std::string::npos ? 0 : line_begin + 1;
        const std::string line = after.substr(begin, after.find_first_of("\r\n", begin) - begin);
        moves.push_back((txt ? script.DeclarationsLabel : script.ScriptLabel) + ": " + Cp1251ToUtf8(move->Title) +
                        " => " + line);
      }
    }
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(c.moves, moves) << c.what;
  }
}

// The name's uses stay $NAME$: the compiled script differs in the moved
// register alone, and the warning is gone.
TEST(LedgerQueries, AMovedNameChangesItsRegisterAlone) {
  const std::string txt = "GOLD = v100\r\nHP = v100\r\n";
  const std::string erm = "!!VR$GOLD$:S1;\r\n!!VR$HP$:S$HP$+$GOLD$;\r\n!!VRv7:S1;";
  const Mod before({{"quest", txt, erm}});
  ASSERT_EQ(1u, before.ledger.Scripts[0].Warnings.size());
  const auto move = MoveToFreeRegister(before.ledger, 0, before.ledger.Scripts[0].Warnings[0], txt, erm, false);
  ASSERT_TRUE(move);
  EXPECT_EQ("Move HP to the free register v101", move->Title);
  const std::string moved = Applied(txt, move->Edit);
  EXPECT_EQ("!!VRv100:S1;\r\n!!VRv101:Sv101+v100;\r\n!!VRv7:S1;", CompilePair(moved, erm).value_or("(error)"));
  EXPECT_TRUE(Mod({{"quest", moved, erm}}).Warnings().empty());
}

}  // namespace
}  // namespace varnel
