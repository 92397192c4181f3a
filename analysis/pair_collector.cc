/*
 * Records what the compiler's passes report as declarations and references, with byte spans into
 * their file. Declarations are appended to one list and known by index; maps keyed by value
 * address and by folded name lead a later reference back to that index. Callbacks therefore have
 * to arrive in reading order, the declarations file before the script.
 */
#include "analysis/pair_collector.h"

#include "compiler/scan/text_ops.h"
#include "compiler/translate/references.h"

namespace varnel {

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
  return folded;
}

namespace {

ByteSpan SpanIn(std::string_view file, std::string_view text) {
  // Pointer subtraction, so text has to be a view into file itself, not a copy: in "X = v1" the
  // view "v1" gives {4, 6}.
  const auto begin = static_cast<std::int32_t>(text.data() - file.data());
  return {begin, begin + static_cast<std::int32_t>(text.size())};
}

}  // namespace

ByteSpan PairCollector::InDeclarations(std::string_view text) const { return SpanIn(declarations_, text); }
ByteSpan PairCollector::InScript(std::string_view text) const { return SpanIn(script_, text); }

int PairCollector::Declare(NameKind kind, PairFile file, ByteSpan whole, std::string_view name,
                           std::string_view value) {
  Declaration declaration;
  declaration.Kind = kind;
  declaration.File = file;
  declaration.Name = std::string(name);
  declaration.NameSpan = file == PairFile::Script ? InScript(name) : InDeclarations(name);
  declaration.Whole = whole;
  declaration.Value = std::string(value);
  found_.push_back(std::move(declaration));
  // The index stays valid as the list grows, where a pointer into found_ might not.
  return static_cast<int>(found_.size()) - 1;
}

void PairCollector::ConstantDeclared(std::string_view whole, std::string_view name, std::string_view text) {
  // The text may lie in the table's own store: copied, never placed.
  constants_[FoldedName(name)] = Declare(NameKind::Constant, PairFile::Declarations, InDeclarations(whole), name, text);
}

void PairCollector::VariableDeclared(std::string_view whole, std::string_view name, std::string_view value) {
  variables_[value.data()] = Declare(NameKind::Variable, PairFile::Declarations, InDeclarations(whole), name, value);
}

void PairCollector::LocalDeclared(std::string_view whole, std::string_view name, std::string_view value) {
  const ByteSpan span = InScript(whole);
  const int index = Declare(NameKind::Local, PairFile::Script, span, name, value);
  // The scope first reaches to the end of the script; a later LocalsCleared pulls End back to
  // where the tildes begin.
  found_[static_cast<std::size_t>(index)].Scope = {span.Begin, static_cast<std::int32_t>(script_.size())};
  // Keyed by the value's address, not the name: two locals called T in separate scopes stay apart,
  // and a reference finds the one whose value it was given.
  variables_[value.data()] = index;
  live_locals_.push_back(index);
  script_end_ = span.End;
}

void PairCollector::LocalsCleared(std::string_view tildes) {
  const ByteSpan span = InScript(tildes);
  for (const int index : live_locals_) found_[static_cast<std::size_t>(index)].Scope.End = span.Begin;
  live_locals_.clear();
  script_end_ = span.End;
}

void PairCollector::EndScript() { live_locals_.clear(); }

void PairCollector::VariableReferenced(std::string_view whole, std::string_view name, std::int32_t index,
                                       std::optional<std::string_view> value) {
  Reference reference;
  reference.Kind = NameKind::Variable;
  reference.Sigil = static_cast<unsigned char>(whole.front());
  reference.Whole = InScript(whole);
  reference.NameSpan = InScript(name);
  reference.Index = index;
  // Without a value the name is undeclared; the reference is still recorded, with Target left at
  // its default.
  if (value) {
    if (const auto found = variables_.find(value->data()); found != variables_.end()) {
      reference.Target = found->second;
      // Locals are referenced through this same callback, so the declaration decides between
      // Variable and Local.
      reference.Kind = found_[static_cast<std::size_t>(found->second)].Kind;
    }
    // The expansion is the compiler's own, made once for each value, index
    // and kind of reference.
    const Expansion key{value->data(), value->size(), index, reference.Sigil == '@'};
    const auto [known, added] = expansions_.try_emplace(key);
    if (added) {
      expansion_.Clear();
      EmitVariable(expansion_, *value, key.Text, index);
      // expansion_ is cleared for the next new key, so the view stored here must not point into
      // it; the pool holds the text instead.
      known->second = stands_for_.Keep(expansion_.bytes());
    }
    reference.StandsFor = known->second;
  }
  references_.push_back(std::move(reference));
  script_end_ = references_.back().Whole.End;
}

void PairCollector::ConstantReferenced(std::string_view whole, std::string_view name,
                                       std::optional<std::string_view> text) {
  Reference reference;
  reference.Kind = NameKind::Constant;
  reference.Sigil = '(';
  reference.Whole = InScript(whole);
  reference.NameSpan = InScript(name);
  if (text) {
    if (const auto found = constants_.find(FoldedName(name)); found != constants_.end())
      reference.Target = found->second;
    reference.StandsFor = stands_for_.Keep(*text);
  }
  references_.push_back(std::move(reference));
  script_end_ = references_.back().Whole.End;
}

}  // namespace varnel
