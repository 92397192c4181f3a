// Names that fit where a reference is being written.
#include "analysis/pair_analysis.h"
#include "analysis/pair_collector.h"

namespace varnel {

namespace {

constexpr std::size_t kLongestDetail = 40;

// A constant's text on one line, cut short.
std::string Shortened(std::string_view text) {
  const std::size_t line_end = text.find_first_of("\r\n");
  const std::size_t keep = std::min(line_end, kLongestDetail);
  if (keep >= text.size()) return std::string(text);
  return std::string(text.substr(0, keep)) + "...";
}

char ClosingByte(char sigil) { return sigil == '(' ? ')' : sigil; }

}  // namespace

std::vector<CompletionItem> PairAnalysis::Complete(PairFile file, std::int32_t offset) const {
  if (file != PairFile::Script || offset <= 0 || offset > static_cast<std::int32_t>(script_.size())) return {};
  // The reference being written: one the pass read, or one it broke off at.
  std::int32_t open = -1;
  std::int32_t replace_end = offset;
  if (const Reference* reference = ReferenceAt(file, offset - 1);
      reference != nullptr && offset < reference->Whole.End) {
    open = reference->Whole.Begin;
    // A declared name is replaced whole; an unknown one is being typed.
    if (reference->Target >= 0) replace_end = reference->Whole.End;
  } else {
    for (const ByteSpan& broken : broken_) {
      if (broken.Begin < offset && offset <= broken.End) open = broken.Begin;
    }
  }
  if (open < 0) return {};
  const char sigil = script_[static_cast<std::size_t>(open)];
  if (sigil != '$' && sigil != '@' && sigil != '(') return {};
  const std::string_view typed =
      std::string_view(script_).substr(static_cast<std::size_t>(open + 1), static_cast<std::size_t>(offset - open - 1));
  if (sigil != '(' && typed.find('[') != std::string_view::npos) return {};  // an index, not a name
  const std::string prefix = FoldedName(typed);

  std::vector<CompletionItem> items;
  for (const Declaration& declaration : Declarations) {
    const bool fits = sigil == '(' ? declaration.Kind == NameKind::Constant
                                   : declaration.Kind == NameKind::Variable ||
                                         (declaration.Kind == NameKind::Local && declaration.Whole.End <= open &&
                                          open < declaration.Scope.End);
    if (!fits || !FoldedName(declaration.Name).starts_with(prefix)) continue;
    CompletionItem item;
    item.Label = declaration.Name;
    item.Detail = declaration.Kind == NameKind::Constant ? Shortened(declaration.Value) : declaration.Value;
    item.Kind = declaration.Kind;
    item.Insert = declaration.Name + ClosingByte(sigil);
    item.Replace = {open + 1, replace_end};
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace varnel
