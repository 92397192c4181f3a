/*
 * Runs the ledger over small mods written out as literal sources: a label, the declarations, the
 * script text and, for a plain ERM script, a closing true. The warning tests compare whole lists
 * of lines, so a surplus warning fails as surely as a lost one. The replacement test carries one
 * ledger through a chain of edits and holds it after each against a ledger built afresh from the
 * same sources. The last test goes below the warnings and pins the claims themselves, with their
 * order, length and position.
 */
#include "mod/register_ledger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mod/ledger_test_mod.h"
#include "test_text.h"

namespace varnel {
namespace {

using testing_mod::Mod;
using testing_mod::Source;
using testing_mod::Utf8;

using Lines = std::vector<std::string>;

// The expected lines stand in the order of their file names, not of the scripts: hero.txt comes
// before quest.txt though quest is the first script of its mod. A case with an empty list asserts
// that the ledger stays silent.
TEST(RegisterLedger, WarnsOfClaimsThatBreakEachOther) {
  struct Case {
    const char* what;
    std::vector<Source> mod;
    Lines warnings;
  };
  // The numbers sit on the edges of the rules. ARMY[4] = v110 holds v110 to v113, so MORALE on
  // v112 is inside it and LUCK on v114 is the first register past it. PRICES[4] = v200 accepts
  // index 3 (v203), while 4 gives v204 and -1 gives 199, written without a letter because that
  // reference is in @ signs. $STOCK[1]$ earns nothing: STOCK has no [N], so there is no block to
  // leave.
  const std::vector<Case> cases = {
      {"two names, one register, one file",
       {{"quest", "GOLD = v100\r\nHP = v100\r\nMANA = w100\r\n", "!!VR$GOLD$:S1;"}},
       {"quest.txt:2:1: Регистр v100 уже занят в этом файле: GOLD, строка 1"}},
      {"a block over the next name",
       {{"quest", "ARMY[4] = v110\r\nMORALE = v112\r\nLUCK = v114\r\n", "!!VR$ARMY$:S1;"}},
       {"quest.txt:1:1: Блок ARMY[4] (v110–v113) заходит на v112: MORALE, строка 2"}},
      {"different names in two pairs, each naming the other",
       {{"quest", "GOLD = v100\r\n", "!!VR$GOLD$:S1;"}, {"hero", ";\r\n;\r\nHP = v100\r\n", "!!VR$HP$:S1;"}},
       {"hero.txt:3:1: v100 также занят: GOLD в quest.txt, строка 1",
        "quest.txt:1:1: v100 также занят: HP в hero.txt, строка 3"}},
      {"the same name on the same register: a share",
       {{"quest", "GOLD = v100\r\n", "!!VR$GOLD$:S1;"}, {"hero", "gold = v100\r\n", "!!VR$GOLD$:S1;"}},
       {}},
      {"a name and a raw use in another script; the pair's own raw use is its business",
       {{"quest", "GOLD = v100\r\n", "!!VRv100:S1;"}, {"old", "", "; v100 is free\n!!VRv100:S2;", true}},
       {"quest.txt:1:1: v100 также занят: напрямую в old.erm, строка 2"}},
      {"a block of one pair over a name of another",
       {{"a", "ARMY[4] = v110\r\n", "!!VR$ARMY$:S1;"}, {"b", "MORALE = v112\r\n", "!!VR$MORALE$:S1;"}},
       {"a.txt:1:1: v112 также занят: MORALE в b.txt, строка 1",
        "b.txt:1:1: v112 также занят: ARMY[4] в a.txt, строка 1"}},
      {"registers of one trigger are no one else's",
       {{"a", "I = y1\r\nT = x1\r\nE = e1\r\nZ = z-1\r\n", "!!VR$I$:S1;"},
        {"b", "J = y1\r\nU = x1\r\nF = e1\r\nW = z-1\r\n", "!!VR$J$:S1;"}},
       {}},
      {"z with a number not below 0 is shared",
       {{"a", "TEXT = z1\r\n", "!!VR$TEXT$:S^^;"}, {"b", "", "!!VRz1:S^x^;", true}},
       {"a.txt:1:1: z1 также занят: напрямую в b.erm, строка 1"}},
      {"a script-local name counts like any other",
       {{"a", "GOLD = v100\r\n", "!!VR$GOLD$:S1;"}, {"b", "X = v1\r\n", "~TMP = v100\n!!VR$TMP$:S$X$;"}},
       {"a.txt:1:1: v100 также занят: TMP в b.erm, строка 1", "b.erm:1:2: v100 также занят: GOLD в a.txt, строка 1"}},
      {"one name on two registers",
       {{"quest", "QUEST_STAGE = v101\r\n", "!!VR$QUEST_STAGE$:S1;"},
        {"events", ";\r\nQUEST_STAGE = v401\r\n", "!!VR$QUEST_STAGE$:S2;"}},
       {"events.txt:2:1: Имя QUEST_STAGE в quest.txt, строка 1 стоит на другом регистре: v101",
        "quest.txt:1:1: Имя QUEST_STAGE в events.txt, строка 2 стоит на другом регистре: v401"}},
      {"an index outside its block, either way",
       {{"shop", "PRICES[4] = v200\r\nSTOCK = v204\r\n",
         "!!VR$PRICES[3]$:S1;\n!!VR$PRICES[4]$:S1;\n!!VR@PRICES[-1]@:S1;\n!!VR$STOCK[1]$:S1;"}},
       {"shop.erm:2:5: Индекс 4 выходит за блок PRICES[4] (v200–v203): здесь получится v204",
        "shop.erm:3:5: Индекс -1 выходит за блок PRICES[4] (v200–v203): здесь получится 199"}},
      {"a name of two alphabets, each look-alike named",
       {{"hero", "BОNUS_ATTACK = v5\r\n(МАКСHP) = '5'\r\n", "!!VR$BОNUS_ATTACK$:S(МАКСHP);"}},
       {"hero.txt:1:1: В имени BОNUS_ATTACK смешаны латинские и русские буквы; русские здесь: О (2-я буква, "
        "похожа на латинскую O).",
        "hero.txt:2:2: В имени МАКСHP смешаны латинские и русские буквы; латинские здесь: H (5-я буква, похожа на "
        "русскую Н), P (6-я буква, похожа на русскую Р)."}},
  };
  for (const Case& c : cases) {
    // A copy, because the table is const and both texts of each source are rewritten in place.
    std::vector<Source> mod = c.mod;
    for (Source& source : mod) {
      source.txt = W(source.txt);
      source.erm = W(source.erm);
    }
    Lines expected;
    for (const std::string& line : c.warnings) expected.push_back(line);
    EXPECT_EQ(expected, Mod(mod).Warnings()) << c.what;
  }
}

TEST(RegisterLedger, WarnsOfAFileInUtf8) {
  // The Russian letters are spelled as UTF-8 bytes, two for each letter, so the test doesn't
  // depend on how a literal is converted.
  const Mod mod({{"quest", "GOLD = v1\r\n", "!!IF:M^\xD0\x97\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x82\xD0\xBE^;"},
                 {"notes", "", "\n\n  \xD0\x97", true}});
  const std::string advice =
      " сохранён в кодировке UTF-8: он скомпилируется, но каждая русская буква попадёт в игру двумя неверными. "
      "Сохраните его в кодировке Windows-1251 (ANSI): в Блокноте «Сохранить как», кодировка ANSI; в Linux iconv -f "
      "UTF-8 -t CP1251.";
  // Each file is warned of once, at its first such letter, however many follow. "!!IF:M^" takes
  // seven bytes, hence column 8; in notes two line ends and two blanks lead to 3:3.
  EXPECT_EQ((Lines{"notes.erm:3:3: Файл notes.erm" + advice, "quest.erm:1:8: Файл quest.erm" + advice}),
            mod.Warnings());
}

// Five scripts on one register: a warning names three and counts the rest;
// the ledger lists each claimant once, a raw register at its first use.
TEST(RegisterLedger, ListsEveryClaimantOnce) {
  // One name and four plain scripts, each writing v7 twice: nine places in the text, but only five
  // claims.
  std::vector<Source> sources = {{"quest", "GOLD = v7\r\n", "!!VR$GOLD$:S1;"}};
  for (const char* name : {"a", "b", "c", "d"}) sources.push_back({name, "", "!!VRv7:S1;\n!!VRv7:S2;", true});
  const Mod mod(sources);
  // GOLD meets four other claims; three are spelled out and 4 - 3 = 1 is left for the closing
  // count. The plain scripts get no line of their own, since a raw use has no declaration to warn
  // about.
  EXPECT_EQ((Lines{"quest.txt:1:1: v7 также занят: напрямую в a.erm, строка 1; v7 также занят: напрямую в b.erm, "
                   "строка 1; v7 также занят: напрямую в c.erm, строка 1; и ещё 1"}),
            mod.Warnings());
  // An ASSERT, because the lines below index claims 0 to 4 and would read past the end of a
  // shorter list.
  ASSERT_EQ(5u, mod.ledger.Claims.size());
  EXPECT_EQ(ClaimWay::Declared, mod.ledger.At(0).Way);  // the name before the raw uses
  // Raw claims count one another too, though two raw uses alone earn no warning.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(4, mod.ledger.At(i).OthersCount) << i;
  // Claim 1 is a raw use, and its first other is claim 0, the name. Others holds indices into the
  // ledger's claims, which is what Describe takes.
  EXPECT_EQ("GOLD в quest.txt, строка 1", Utf8(mod.ledger.Describe(mod.ledger.At(1).Others[0])));
}

// A keystroke replaces one script's claims: the ledger must be the one a
// join of every script would make, whatever the change made or undid, and
// after any number of changes in a row.
TEST(RegisterLedger, ReplacingAScriptIsJoiningAgain) {
  // Three scripts already share v300 raw and two pairs share QUEST_STAGE on v101, so the steps
  // have joins to undo as well as to make.
  const std::vector<Source> start = {
      {"quest", "GOLD = v100\r\nARMY[4] = v110\r\nQUEST_STAGE = v101\r\n", "!!VR$GOLD$:S1;\n!!VRv300:S1;"},
      {"hero", "HP = v200\r\nQUEST_STAGE = v101\r\n", "!!VR$HP$:S1;\n!!VRv300:S2;"},
      {"shop", "PRICE = v400\r\n", "!!VR$PRICE$:S1;"},
      {"old", "", "!!VRv300:S3;\n!!VRv7:S1;", true},
  };
  struct Step {
    const char* what;
    std::vector<std::pair<std::size_t, Source>> now;  // one script, or several at once
  };
  // The steps build on one another, so their order matters. HP[12] = v90 reaches v101 and so
  // covers both GOLD on v100 and QUEST_STAGE on v101 of the first script; the raw v92 two steps
  // later falls into the same block. The last step gives its scripts as 3, then 1, so the result
  // must not depend on the indices being sorted.
  const std::vector<Step> steps = {
      {"a name moves onto another pair's register", {{2, {"shop", "PRICE = v100\r\n", "!!VR$PRICE$:S1;"}}}},
      {"and back", {{2, {"shop", "PRICE = v400\r\n", "!!VR$PRICE$:S1;"}}}},
      {"a raw use joins three others", {{2, {"shop", "PRICE = v400\r\n", "!!VR$PRICE$:S1;\n!!VRv300:S1;"}}}},
      {"a shared name goes onto another register",
       {{1, {"hero", "HP = v200\r\nQUEST_STAGE = v401\r\n", "!!VR$HP$:S1;"}}}},
      {"a block reaches another pair's name", {{1, {"hero", "HP[12] = v90\r\n", "!!VR$HP$:S1;"}}}},
      {"the first script loses every claim", {{0, {"quest", "", ""}}}},
      {"a plain script writes into a block", {{3, {"old", "", "!!VRv92:S3;\n!!VRv300:S1;", true}}}},
      {"the first script comes back with a name of two pairs",
       {{0, {"quest", "QUEST_STAGE = v401\r\nGOLD = v400\r\n", "!!VR$GOLD$:S1;\n!!VRv300:S1;"}}}},
      {"two scripts at once, the later first, onto one register",
       {{3, {"old", "", "!!VRv500:S3;", true}}, {1, {"hero", "HP = v500\r\n", "!!VR$HP$:S1;"}}}},
  };
  // Each script's warnings, to tell which moved.
  const auto told = [](const Mod& mod) {
    // One string for each script, empty without warnings, so an index here is the script's index.
    // The line number goes in as well: a warning that merely slid down the file counts as changed.
    std::vector<std::string> out;
    for (const ScriptClaims& script : mod.ledger.Scripts) {
      std::string text;
      for (const LedgerWarning& warning : script.Warnings) text += std::to_string(warning.Line) + Utf8(warning.Text);
      out.push_back(text);
    }
    return out;
  };
  // This ledger is joined once and from then on only replaced into, so a leftover of an early step
  // would still show in later ones. The plain sources beside it serve to build the ledger it must
  // equal.
  Mod replaced(start);
  std::vector<Source> now = start;
  for (const Step& step : steps) {
    // Taken before the loop below overwrites the sources, and from a fresh join, so that a fault
    // in Replace can't hide in its own yardstick.
    const std::vector<std::string> before = told(Mod(now));
    std::vector<std::pair<std::size_t, ScriptClaims>> changed;
    std::vector<bool> given(now.size());
    for (const auto& [script, source] : step.now) {
      now[script] = source;
      given[script] = true;
      changed.emplace_back(script, replaced.Claims(source));
    }
    // A single change goes through the overload for one script, several through the one for a
    // list, so both are exercised.
    if (changed.size() == 1) {
      replaced.ledger.Replace(changed[0].first, std::move(changed[0].second));
    } else {
      replaced.ledger.Replace(std::move(changed));
    }
    EXPECT_EQ(Mod(now).Dump(), replaced.Dump()) << step.what;
    // Moved: every script whose warnings changed, and besides those only
    // the scripts replaced.
    const std::vector<std::string> after = told(Mod(now));
    // A reference to the ledger's own list, good for this step only: the next Replace changes it.
    const std::vector<std::size_t>& moved = replaced.ledger.Moved();
    for (std::size_t s = 0; s < now.size(); ++s) {
      const bool listed = std::find(moved.begin(), moved.end(), s) != moved.end();
      if (before[s] != after[s]) {
        // A script can land here without being replaced: when PRICE moves onto v100, the first
        // script gains a warning about GOLD.
        EXPECT_TRUE(listed) << step.what << ": script " << s;
      } else if (!given[s]) {
        // A replaced script whose warnings stayed the same is checked in neither branch; it may be
        // listed or not. The third step is such a case, as a raw v300 beside other raw uses warns
        // of nothing.
        EXPECT_FALSE(listed) << step.what << ": script " << s;
      }
    }
  }
}

// What a pair claims: its declarations with their blocks, its locals, its
// raw registers; never a name or value of its own constructs, nor a number.
TEST(RegisterLedger, ClaimsOfAPair) {
  // Neither the quoted 'v9' nor the bare 10 is a register, so (C) and N claim nothing. ODD[x] has
  // no number for its length and counts as one register. The local is named v7 but stands for y2:
  // neither its declaration nor $v7$ may show up as a raw v7.
  const Mod mod({{"quest", W("(C) = 'v9'\r\nN = 10\r\nARMY[ 3 ] = v20\r\nODD[x] = w5\r\n"),
                  "!!VR$ARMY$:Sv8; ~v7 = y2\n!!VR$v7$:S(C)+z-4;"}});
  std::vector<std::string> claims;
  for (const RegisterLedger::Entry& entry : mod.ledger.Claims) {
    const Claim& claim = mod.ledger.At(entry);
    // Raw claims have an empty name, which leaves the two blanks in "v8+1  raw 1:13".
    claims.push_back(RegisterText(claim.Kind, claim.First) + "+" + std::to_string(claim.Count) + " " + claim.Name +
                     (claim.Way == ClaimWay::Raw     ? " raw"
                      : claim.Way == ClaimWay::Local ? " local"
                                                     : "") +
                     " " + std::to_string(claim.Line) + ":" + std::to_string(claim.Column));
  }
  // Sorted by kind letter before number, hence v, w, y, z whatever the file or line.
  EXPECT_EQ((Lines{"v8+1  raw 1:13", "v20+3 ARMY 3:1", "w5+1 ODD 4:1", "y2+1 v7 local 1:18", "z-4+1  raw 2:15"}),
            claims);
}

}  // namespace
}  // namespace varnel
