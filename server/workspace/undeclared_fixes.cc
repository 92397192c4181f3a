/*
 * Builds the quick fixes for one undeclared name in three passes. The pair's own variables are
 * ranked by edit distance, then declarations of the same name are taken from other scripts of the
 * ledger, and last a new declaration is added whatever came before. The second pass and the search
 * for a free register need a ledger; without one the pair's own next register stands. Whichever
 * fix ends up first is the preferred one.
 */
#include "server/workspace/undeclared_fixes.h"

#include <algorithm>

#include "compiler/run/paths.h"
#include "mod/name_letters.h"
#include "text/cp1251.h"

namespace varnel {

// Levenshtein distance kept in one row: until step j writes it, row[j] holds the cost for the
// previous prefix of a, and diagonal the cost left of that. QUEST_STAEG against QUEST_STAGE
// differs in its last two bytes, two replacements, so 2.
int EditDistance(std::string_view a, std::string_view b, int limit) {
  const auto gap = static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
  // Each byte of difference in length costs an insertion or deletion, so a gap past the limit
  // settles it without the table.
  if (gap > limit) return limit + 1;
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    int best = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
      best = std::min(best, row[j]);
    }
    // No later row goes below the least value of this one, so the result can no longer come within
    // the limit.
    if (best > limit) return limit + 1;
  }
  return std::min(row[b.size()], limit + 1);
}

namespace {

// The name with each stray letter of the other alphabet made the letter it
// looks like.
std::string Folded(std::string name) {
  for (const StrayLetter& stray : StrayLetters(name)) {
    // One byte replaces one byte, so the offsets of the other strays still hold.
    if (stray.LookAlike != 0) name[static_cast<std::size_t>(stray.Offset)] = stray.LookAlike;
  }
  return name;
}

// The pair's own declaration of name, with its register made value.
TextEdit DeclarationOn(const PairAnalysis& analysis, const std::string& name, const std::string& value) {
  TextEdit edit = analysis.DeclareVariable(name);
  const std::string line = analysis.DeclareVariableLine(name);
  // An edit that does not contain the line is returned as it is, with the pair's own register.
  if (const std::size_t at = edit.NewText.find(line); at != std::string::npos) {
    edit.NewText.replace(at, line.size(), name + " = " + value);
  }
  return edit;
}

}  // namespace

std::vector<UndeclaredFix> UndeclaredFixes(const PairAnalysis& analysis, const UndeclaredName& name,
                                           const RegisterLedger* ledger, int script,
                                           const std::string& declarations_name, PathStyle style, bool russian) {
  std::vector<UndeclaredFix> fixes;
  static constexpr Cp1251Literal kReplace = u8"Заменить на ";
  static constexpr Cp1251Literal kTake = u8"Взять ";
  static constexpr Cp1251Literal kFrom = u8" из ";
  static constexpr Cp1251Literal kDeclare = u8"Объявить ";
  static constexpr Cp1251Literal kIn = u8" в ";

  // A misspelt name of the pair: the nearest first, the file's order on a tie.
  const std::string folded = Folded(name.Name);
  std::vector<std::pair<int, const Declaration*>> near;
  for (const Declaration& declaration : analysis.Declarations) {
    if (declaration.Kind != NameKind::Variable || declaration.File != PairFile::Declarations) continue;
    if (declaration.Name == name.Name) continue;
    // Names equal once folded count as 0, ahead of any typo, however many letters had to be
    // folded.
    const int distance = Folded(declaration.Name) == folded ? 0 : EditDistance(name.Name, declaration.Name, 2);
    if (distance > 2) continue;
    if (std::any_of(near.begin(), near.end(), [&](const auto& seen) { return seen.second->Name == declaration.Name; }))
      continue;
    near.emplace_back(distance, &declaration);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [distance, declaration] : near) {
    fixes.push_back({(russian ? std::string(kReplace) : std::string("Replace with ")) + declaration->Name,
                     "",
                     {PairFile::Script, name.Span, declaration->Name}});
  }

  // The same name declared in another pair of the workspace: once a register.
  if (ledger != nullptr) {
    std::vector<std::string> taken;
    for (std::size_t i = 0; i < ledger->Claims.size(); ++i) {
      const RegisterLedger::Entry& entry = ledger->Claims[i];
      const Claim& claim = ledger->At(entry);
      // With script -1 no entry is passed over as the pair's own.
      if (entry.Script == script || claim.Way != ClaimWay::Declared || claim.Block || claim.Name != name.Name) continue;
      const std::string value = RegisterText(claim.Kind, claim.First);
      // Scripts that give the name the same register yield one fix, titled with the file of the
      // first claim met.
      if (std::find(taken.begin(), taken.end(), value) != taken.end()) continue;
      taken.push_back(value);
      const std::string other(
          FileNamePart(ledger->Scripts[static_cast<std::size_t>(entry.Script)].DeclarationsLabel, style));
      fixes.push_back({(russian ? std::string(kTake) : std::string("Take ")) + name.Name + " = " + value +
                           (russian ? std::string(kFrom) : std::string(" from ")),
                       other, DeclarationOn(analysis, name.Name, value)});
    }
  }

  // A register of the kind the pair uses that no script claims: past the
  // pair's own, past every claim of the workspace on it.
  const std::string line = analysis.DeclareVariableLine(name.Name);
  // The 3 is for " = " after the name: in "GOLDS = v103" index 8 is the register's letter and its
  // number starts at 9.
  const std::size_t at = name.Name.size() + 3;
  TextEdit declare = analysis.DeclareVariable(name.Name);
  if (ledger != nullptr && at < line.size()) {
    const auto kind = static_cast<unsigned char>(line[at]);
    const std::int64_t number = ledger->FreeRun(kind, std::stoll(line.substr(at + 1)), 1);
    declare = DeclarationOn(analysis, name.Name, RegisterText(kind, number));
  }
  fixes.push_back({(russian ? std::string(kDeclare) : std::string("Declare ")) + name.Name +
                       (russian ? std::string(kIn) : std::string(" in ")),
                   declarations_name, std::move(declare)});
  // The list cannot be empty here, for the declaration was just added.
  fixes.front().Preferred = true;
  return fixes;
}

}  // namespace varnel
