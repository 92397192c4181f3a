/*
 * Runs UndeclaredFixes on small in-memory pairs and compares titles, inserted text, order and
 * preference with what the editor should be offered. FixesFor analyses two pairs, joins their
 * claims into a ledger and asks for the fixes of the first unresolved reference. The table test
 * covers each source of a fix in Russian, and another test has all three sources answer at once in
 * English. EditDistance is tested apart, at the limit of 2 that the fixes use.
 */
#include "server/workspace/undeclared_fixes.h"

#include <gtest/gtest.h>

#include "text/cp1251.h"

namespace varnel {
namespace {

// A fix flattened for comparison: text is turned to UTF-8 and the span of the edit is dropped, so
// these tests do not check where an edit lands.
struct Offered {
  std::string Title;  // UTF-8, the file at its end
  std::string NewText;
  bool Preferred = false;
  friend bool operator==(const Offered&, const Offered&) = default;
  // Lets a failed comparison print the fixes in readable form.
  friend std::ostream& operator<<(std::ostream& out, const Offered& offered) {
    return out << offered.Title << " | " << offered.NewText << (offered.Preferred ? " | preferred" : "");
  }
};

// The fixes for the first undeclared name of script in quest.txt's pair,
// beside an events pair that declares what events_txt says.
std::vector<Offered> FixesFor(const std::string& quest_txt, const std::string& script, const std::string& events_txt,
                              bool russian = true) {
  const PairAnalysis quest = PairAnalysis::Analyse(quest_txt, script);
  const PairAnalysis events = PairAnalysis::Analyse(events_txt, "");
  std::vector<ScriptClaims> claims;
  // The quest pair goes in first, so its index in the ledger is 0, the script number passed to
  // UndeclaredFixes below.
  claims.push_back(CollectClaims({"/mod/quest.txt", "/mod/quest.erm", quest_txt, script, &quest}));
  claims.push_back(CollectClaims({"/mod/events.txt", "/mod/events.erm", events_txt, "", &events}));
  const RegisterLedger ledger = RegisterLedger::Join(std::move(claims));
  for (const Reference& reference : quest.References) {
    // A negative target marks a reference that no declaration answers.
    if (reference.Target >= 0) continue;
    const std::string name = script.substr(static_cast<std::size_t>(reference.NameSpan.Begin),
                                           static_cast<std::size_t>(reference.NameSpan.End - reference.NameSpan.Begin));
    std::vector<Offered> offered;
    for (const UndeclaredFix& fix :
         UndeclaredFixes(quest, {name, reference.NameSpan}, &ledger, 0, "quest.txt", PathStyle::Posix, russian)) {
      offered.push_back({Cp1251ToUtf8(fix.Title) + fix.TitleFile, Cp1251ToUtf8(fix.Edit.NewText), fix.Preferred});
    }
    return offered;
  }
  // A script with no undeclared name gives an empty list, which would fail every case here, as
  // each expects a declaration at least.
  return {};
}

// v100 to v102 are taken here, so the pair's own next register is v103.
constexpr std::string_view kQuest = "GOLD = v100\r\nQUEST_STAGE = v101\r\nBONUS_ATTACK = v102\r\n";

TEST(UndeclaredFixes, OffersTheFixesThatFixFirst) {
  struct Case {
    std::string Why, Script, Events;
    std::vector<Offered> Expected;
  };
  // In the third case the other pair holds v103 and, through ARMY[3], v104 to v106, so the new
  // declaration moves on to v107.
  const std::vector<Case> cases = {
      {"a typo of a name of the pair",
       "!!VR$QUEST_STAEG$:S1;",
       "",
       {{"Заменить на QUEST_STAGE", "QUEST_STAGE", true},
        {"Объявить QUEST_STAEG в quest.txt", "QUEST_STAEG = v103\r\n", false}}},
      {"a Cyrillic О in a Latin name",
       "!!VR$B\xCENUS_ATTACK$:S1;",
       "",
       {{"Заменить на BONUS_ATTACK", "BONUS_ATTACK", true},
        {"Объявить BОNUS_ATTACK в quest.txt", "B\xD0\x9ENUS_ATTACK = v103\r\n", false}}},
      {"a name of another pair, whose registers the new one also passes",
       "!!VR$HERO_LEVEL$:S1;",
       "HERO_LEVEL = v103\r\nARMY[3] = v104\r\n",
       {{"Взять HERO_LEVEL = v103 из events.txt", "HERO_LEVEL = v103\r\n", true},
        {"Объявить HERO_LEVEL в quest.txt", "HERO_LEVEL = v107\r\n", false}}},
      {"nothing near: the declaration alone, preferred",
       "!!VR$SOMETHING_ELSE$:S1;",
       "",
       {{"Объявить SOMETHING_ELSE в quest.txt", "SOMETHING_ELSE = v103\r\n", true}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Expected, FixesFor(std::string(kQuest), c.Script, c.Events)) << c.Why;
  }
}

TEST(UndeclaredFixes, TitlesInEnglishForAnotherLocale) {
  // GOLDS is one insertion away from GOLD, so the replacement leads. The other pair's v200 is
  // copied as it stands, and since v200 does not touch v103, the new declaration keeps v103.
  EXPECT_EQ((std::vector<Offered>{{"Replace with GOLD", "GOLD", true},
                                  {"Take GOLDS = v200 from events.txt", "GOLDS = v200\r\n", false},
                                  {"Declare GOLDS in quest.txt", "GOLDS = v103\r\n", false}}),
            FixesFor(std::string(kQuest), "!!VR$GOLDS$:S1;", "GOLDS = v200\r\n", false));
}

TEST(UndeclaredFixes, CountsEditsUpToTheLimit) {
  struct Case {
    std::string_view A, B;
    int Expected;
  };
  // A and ABCDEF differ by 5 in length and stop before the table; GOLD and SILVER differ by just
  // 2, so the table itself has to find that they are too far apart. Both give limit + 1, which is
  // 3.
  for (const Case& c : std::vector<Case>{{"GOLD", "GOLD", 0},
                                         {"GOLD", "GOLDS", 1},
                                         {"QUEST_STAEG", "QUEST_STAGE", 2},
                                         {"", "AB", 2},
                                         {"GOLD", "SILVER", 3},
                                         {"A", "ABCDEF", 3}}) {
    EXPECT_EQ(c.Expected, EditDistance(c.A, c.B, 2)) << c.A << " " << c.B;
  }
}

}  // namespace
}  // namespace varnel
