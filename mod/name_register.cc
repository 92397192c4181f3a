/*
 * Turns a raw register into a declared name by building text edits and then testing them. The raw
 * registers come from the script with the analysis's own constructs stepped over; the edits are
 * applied to copies of both texts, and the old and the new pair are compiled and compared. The
 * analysis must belong to the very texts passed in, since its spans are offsets into them.
 */
#include "mod/name_register.h"

#include <algorithm>

#include "analysis/pair_output.h"
#include "mod/register_ledger.h"
#include "text/cp1251.h"

namespace varnel {

namespace {

// The script's raw registers: its references and "~" declarations are no
// ERM text of its own.
std::vector<RawRegister> RawRegistersOf(const PairAnalysis& analysis, std::string_view script) {
  return FindRawRegisters(script, OwnConstructs(analysis));
}

// Copies the text between the edits and puts each NewText in place of its span. The edits of one
// file must be in ascending order and must not overlap, because copied only moves forward. With
// [4, 8) made $GOLD$, "!!VRv100:S0;" becomes "!!VR$GOLD$:S0;".
std::string Applied(std::string_view text, const std::vector<TextEdit>& edits, PairFile file) {
  std::string out;
  std::size_t copied = 0;
  for (const TextEdit& edit : edits) {
    if (edit.File != file) continue;
    out.append(text.substr(copied, static_cast<std::size_t>(edit.Span.Begin) - copied));
    out += edit.NewText;
    copied = static_cast<std::size_t>(edit.Span.End);
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::optional<RawRegister> RawRegisterAt(const PairAnalysis& analysis, std::string_view script, std::int32_t offset) {
  for (const RawRegister& raw : RawRegistersOf(analysis, script)) {
    if (offset >= raw.Span.Begin && offset <= raw.Span.End) return raw;
  }
  return std::nullopt;
}

std::variant<std::vector<TextEdit>, std::string> NameRawRegister(std::string_view declarations, std::string_view script,
                                                                 const PairAnalysis& analysis, const RawRegister& raw,
                                                                 std::string_view name) {
  const std::string value = RegisterText(raw.Kind, raw.Number);
  TextEdit declare = analysis.DeclareVariable(name);
  const std::string line = analysis.DeclareVariableLine(name);
  // Only the proposed declaration line is swapped for one with the wanted register; the place and
  // any text around it stay. The replacement relies on NewText holding that line word for word.
  declare.NewText.replace(declare.NewText.find(line), line.size(), std::string(name) + " = " + value);
  std::vector<TextEdit> edits{declare};
  const std::string reference = "$" + std::string(name) + "$";
  for (const RawRegister& other : RawRegistersOf(analysis, script)) {
    // Compared by number, so v007 is replaced along with v7; the comparison of the outputs then
    // decides whether that is allowed.
    if (other.Kind == raw.Kind && other.Number == raw.Number)
      edits.push_back({PairFile::Script, other.Span, reference});
  }
  const std::optional<std::string> before = CompilePair(declarations, script);
  const std::optional<std::string> after =
      CompilePair(Applied(declarations, edits, PairFile::Declarations), Applied(script, edits, PairFile::Script));
  if (!after) {
    const std::string new_declarations = Applied(declarations, edits, PairFile::Declarations);
    const std::string new_script = Applied(script, edits, PairFile::Script);
    const std::optional<PairDiagnostic> error = PairAnalysis::Check(new_declarations, new_script);
    static constexpr Cp1251Literal kHead = u8"С этим именем пара не компилируется: ";
    return std::string(kHead.view()) + (error ? error->Text : std::string());
  }
  // An old pair that does not compile has no output to compare with, so it is refused too.
  if (!before || *before != *after) {
    static constexpr Cp1251Literal kText = u8"Вывод компилятора изменился бы: регистр не переименован";
    return std::string(kText.view());
  }
  return edits;
}

}  // namespace varnel
