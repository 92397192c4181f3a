// Listens to the compiler's stages and turns what they meet into the
// declarations and references of a pair, each linked to the declaration the
// compiler's lookup found.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/pair_analysis.h"
#include "analysis/text_pool.h"
#include "compiler/stage/output_buffer.h"
#include "compiler/stage/pass_listener.h"

namespace varnel {

class PairCollector final : public PassListener {
 public:
  PairCollector(std::string_view declarations, std::string_view script, std::vector<Declaration>& found,
                std::vector<Reference>& references, TextPool& stands_for)
      : declarations_(declarations), script_(script), found_(found), references_(references), stands_for_(stands_for) {}

  void ConstantDeclared(std::string_view whole, std::string_view name, std::string_view text) override;
  void VariableDeclared(std::string_view whole, std::string_view name, std::string_view value) override;
  void LocalDeclared(std::string_view whole, std::string_view name, std::string_view value) override;
  void LocalsCleared(std::string_view tildes) override;
  void VariableReferenced(std::string_view whole, std::string_view name, std::int32_t index,
                          std::optional<std::string_view> value) override;
  void ConstantReferenced(std::string_view whole, std::string_view name, std::optional<std::string_view> text) override;

  // Where the script pass stood after the last construct it reported.
  std::int32_t ScriptReportedEnd() const { return script_end_; }
  const Reference* LastReference() const { return references_.empty() ? nullptr : &references_.back(); }
  // The scopes of the locals still alive run to the end of the script.
  void EndScript();

 private:
  ByteSpan InDeclarations(std::string_view text) const;
  ByteSpan InScript(std::string_view text) const;
  int Declare(NameKind kind, PairFile file, ByteSpan whole, std::string_view name, std::string_view value);

  std::string_view declarations_;
  std::string_view script_;
  std::vector<Declaration>& found_;
  std::vector<Reference>& references_;
  TextPool& stands_for_;
  // A variable's value text lies in its file once per declaration, and the
  // pass hands over the very text its lookup found.
  std::unordered_map<const char*, int> variables_;
  std::vector<int> live_locals_;
  std::unordered_map<std::string, int> constants_;  // by folded name: some texts lie in the table's store
  std::int32_t script_end_ = 0;
  OutputBuffer expansion_;  // what one reference emits
  // What a variable's reference stands for, by its value's text, the index
  // and whether it is an @ reference: the same few over and over.
  struct Expansion {
    const char* Value = nullptr;
    std::size_t Size = 0;
    std::int32_t Index = 0;
    bool Text = false;
    friend bool operator==(const Expansion&, const Expansion&) = default;
  };
  struct ExpansionHash {
    std::size_t operator()(const Expansion& e) const {
      return std::hash<const char*>()(e.Value) ^ (static_cast<std::size_t>(static_cast<std::uint32_t>(e.Index)) << 1) ^
             (e.Text ? 1u : 0u) ^ (e.Size << 40);
    }
  };
  std::unordered_map<Expansion, std::string_view, ExpansionHash> expansions_;
};

// A name with every cased letter folded as the compiler compares names.
std::string FoldedName(std::string_view name);

}  // namespace varnel
