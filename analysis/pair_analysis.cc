#include "analysis/pair_analysis.h"

namespace varnel {

// First bodies, so the server can be built against the interface.

PairAnalysis PairAnalysis::Analyse(std::string_view declarations, std::string_view script) {
  PairAnalysis analysis;
  analysis.declarations_ = std::string(declarations);
  analysis.script_ = std::string(script);
  return analysis;
}

std::optional<PairDiagnostic> PairAnalysis::Check(std::string_view, std::string_view) { return std::nullopt; }

std::vector<CompletionItem> PairAnalysis::Complete(PairFile, std::int32_t) const { return {}; }

const Reference* PairAnalysis::ReferenceAt(PairFile, std::int32_t) const { return nullptr; }

int PairAnalysis::DeclarationAt(PairFile, std::int32_t) const { return -1; }

std::vector<std::pair<PairFile, ByteSpan>> PairAnalysis::Uses(int) const { return {}; }

std::vector<int> PairAnalysis::Symbols(PairFile) const { return {}; }

std::variant<std::vector<TextEdit>, std::string> PairAnalysis::Rename(PairFile, std::int32_t,
                                                                      std::string_view) const {
  return std::vector<TextEdit>{};
}

std::string PairAnalysis::DeclareVariableLine(std::string_view name) const { return std::string(name) + " = v1"; }

TextEdit PairAnalysis::DeclareVariable(std::string_view name) const {
  return {PairFile::Declarations, {}, DeclareVariableLine(name) + "\r\n"};
}

}  // namespace varnel
