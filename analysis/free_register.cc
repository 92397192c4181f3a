// The next free register for a new variable, so that nobody counts
// registers by hand.
#include <map>

#include "analysis/pair_analysis.h"
#include "compiler/decl/typed_value.h"
#include "compiler/scan/text_ops.h"

namespace varnel {

namespace {

// The kind letter most of the declaration file's variables use; the first
// of them on a tie; "v" when it declares none.
char MostUsedKind(const std::vector<Declaration>& declarations) {
  std::map<char, int> uses;
  char most = 'v';
  int most_uses = 0;
  for (const Declaration& declaration : declarations) {
    if (declaration.Kind != NameKind::Variable || declaration.Value.empty()) continue;
    const int count = ++uses[declaration.Value[0]];
    if (count > most_uses) {
      most = declaration.Value[0];
      most_uses = count;
    }
  }
  return most;
}

}  // namespace

std::string PairAnalysis::DeclareVariableLine(std::string_view name) const {
  const char kind = MostUsedKind(Declarations);
  std::int64_t highest = 0;
  const auto reach = [&](std::int64_t number) { highest = std::max(highest, number); };
  for (const Declaration& declaration : Declarations) {
    if (declaration.Kind == NameKind::Constant) continue;
    const TVar value = ParseTypedValue(declaration.Value);
    if (value.Kind == static_cast<unsigned char>(kind)) reach(value.Number);
  }
  for (const Reference& reference : References) {
    if (reference.Target < 0 || reference.Kind == NameKind::Constant) continue;
    const Declaration& target = Declarations[static_cast<std::size_t>(reference.Target)];
    if (target.Value.empty() || target.Value[0] != kind) continue;
    // What the reference emits: the number with the index applied.
    std::string_view number = reference.StandsFor;
    if (reference.Sigil == '$') number.remove_prefix(1);
    if (const auto reached = ParseInteger(number)) reach(*reached);
  }
  return std::string(name) + " = " + kind + std::to_string(highest + 1);
}

TextEdit PairAnalysis::DeclareVariable(std::string_view name) const {
  const std::size_t lf = declarations_.find('\n');
  // Lines end as the file's first line does; CR LF in a new file.
  const std::string line_end = lf != std::string::npos && (lf == 0 || declarations_[lf - 1] != '\r') ? "\n" : "\r\n";
  const auto end = static_cast<std::int32_t>(declarations_.size());
  std::string text = DeclareVariableLine(name) + line_end;
  if (!declarations_.empty() && declarations_.back() != '\n') text = line_end + text;
  return {PairFile::Declarations, {end, end}, text};
}

}  // namespace varnel
