// Renaming a name across the pair, refused whenever the compiler would read
// the renamed pair differently: the compiler itself is asked, twice.
#include <algorithm>

#include "analysis/pair_analysis.h"
#include "text/cp1251.h"

namespace varnel {

namespace {

// A pair that declares the name and refers to it in every way: it compiles
// and reads the name unchanged exactly when the name is one the compiler
// takes as it is written.
PairAnalysis ProbeName(NameKind kind, std::string_view name) {
  const std::string n(name);
  switch (kind) {
    case NameKind::Constant: return PairAnalysis::Analyse("(" + n + ") = ''\r\n", "(" + n + ")");
    case NameKind::Variable: return PairAnalysis::Analyse(n + " = v1\r\n", "$" + n + "$@" + n + "@");
    case NameKind::Local: break;
  }
  return PairAnalysis::Analyse(";\r\n", "~" + n + " = v1\n$" + n + "$@" + n + "@");
}

bool ReadAsWritten(const PairAnalysis& probe, std::string_view name) {
  if (probe.Error || probe.Declarations.size() != 1 || probe.Declarations[0].Name != name) return false;
  return std::all_of(probe.References.begin(), probe.References.end(),
                     [&](const Reference& reference) { return reference.Target == 0 && reference.Index == 0; });
}

// The text with every use in file renamed, in one pass from the front: made
// one by one in place, each would move the whole rest of the text.
std::string Applied(std::string_view text, const std::vector<std::pair<PairFile, ByteSpan>>& uses, PairFile file,
                    std::string_view new_name) {
  std::vector<ByteSpan> ordered;
  for (const auto& [use_file, span] : uses) {
    if (use_file == file) ordered.push_back(span);
  }
  std::sort(ordered.begin(), ordered.end(), [](const ByteSpan& a, const ByteSpan& b) { return a.Begin < b.Begin; });
  std::string out;
  std::size_t at = 0;
  for (const ByteSpan& span : ordered) {
    const auto begin = static_cast<std::size_t>(span.Begin);
    if (begin < at) continue;  // uses never overlap; a broken one is left out
    out.append(text, at, begin - at);
    out += new_name;
    at = static_cast<std::size_t>(span.End);
  }
  if (at < text.size()) out.append(text, at);
  return out;
}

bool SameMeaning(const PairAnalysis& before, const PairAnalysis& after) {
  if (before.Declarations.size() != after.Declarations.size() || before.References.size() != after.References.size()) {
    return false;
  }
  for (std::size_t i = 0; i < before.References.size(); ++i) {
    const Reference& a = before.References[i];
    const Reference& b = after.References[i];
    if (a.Target != b.Target || a.StandsFor != b.StandsFor) return false;
  }
  return true;
}

}  // namespace

std::variant<std::vector<TextEdit>, std::string> PairAnalysis::Rename(PairFile file, std::int32_t offset,
                                                                      std::string_view new_name) const {
  const int declaration = DeclarationAt(file, offset);
  if (declaration < 0) {
    static constexpr Cp1251Literal kNoName = u8"Здесь нет объявленного имени.";
    return std::string(kNoName.view());
  }
  const Declaration& declared = Declarations[static_cast<std::size_t>(declaration)];
  static constexpr Cp1251Literal kReadOtherwise = u8"Компилятор прочтёт это имя иначе, и ссылки изменят смысл.";

  // Empty names and forbidden bytes: the compiler's own message.
  const PairAnalysis probe = ProbeName(declared.Kind, new_name);
  if (probe.Error) return probe.Error->Text;
  if (!ReadAsWritten(probe, new_name)) return std::string(kReadOtherwise.view());

  const std::vector<std::pair<PairFile, ByteSpan>> uses = Uses(declaration);
  {
    // Collisions with other names: the renamed pair must compile as before.
    // Its analysis is gone before the edits are made: on a name used on
    // every line each is as large as the analysis of the pair.
    const PairAnalysis renamed = Analyse(Applied(declarations_, uses, PairFile::Declarations, new_name),
                                         Applied(script_, uses, PairFile::Script, new_name));
    if (renamed.Error && (!Error || renamed.Error->File != Error->File || renamed.Error->Text != Error->Text)) {
      return renamed.Error->Text;
    }
    if (!SameMeaning(*this, renamed)) return std::string(kReadOtherwise.view());
  }
  std::vector<TextEdit> edits;
  edits.reserve(uses.size());
  for (const auto& [use_file, span] : uses) edits.push_back({use_file, span, std::string(new_name)});
  return edits;
}

}  // namespace varnel
