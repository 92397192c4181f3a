// The pair analysis of the language server on arbitrary pairs, in the input
// format of compile_fuzzer (two bytes of declaration-file length, then both
// files). It never throws, agrees with the compiler on the first error, and
// every place it gives lies inside its file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/pair_analysis.h"
#include "fuzz_checks.h"

namespace {

using varnel::ByteSpan;
using varnel::fuzz::Require;

// The sign and order tests come first, so End is known to be non-negative before the cast; a
// negative End would otherwise turn into a huge size. An empty span at the very end of the file
// passes, since End may equal size.
void RequireInside(ByteSpan span, std::size_t size, const char* what) {
  Require(span.Begin >= 0 && span.Begin <= span.End && static_cast<std::size_t>(span.End) <= size, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnel;
  if (size < 2 || size > (1u << 20)) return 0;
  // The first byte is the low one, and the length is cut to the bytes that follow the prefix.
  // Bytes 05 01 ask for 261; with 100 bytes of input the split is 98 and the script is empty.
  const std::size_t split = std::min<std::size_t>(size - 2, data[0] | std::size_t{data[1]} << 8);
  const std::string declarations(reinterpret_cast<const char*>(data) + 2, split);
  const std::string script(reinterpret_cast<const char*>(data) + 2 + split, size - 2 - split);

  const PairAnalysis analysis = PairAnalysis::Analyse(declarations, script);
  const std::optional<PairDiagnostic> checked = PairAnalysis::Check(declarations, script);
  // Agreement here is what lets checked be dereferenced below after a test of analysis.Error
  // alone.
  Require(analysis.Error.has_value() == checked.has_value(), "analysis and check agree on failing");
  if (analysis.Error) {
    Require(analysis.Error->Text == checked->Text && analysis.Error->Span == checked->Span, "the same first error");
    Require(!analysis.Error->Text.empty(), "an error has a text");
    const std::size_t file_size = analysis.Error->File == PairFile::Script ? script.size() : declarations.size();
    RequireInside(analysis.Error->Span, file_size, "the error lies in its file");
  }
  for (const Declaration& d : analysis.Declarations) {
    const std::size_t file_size = d.File == PairFile::Script ? script.size() : declarations.size();
    RequireInside(d.NameSpan, file_size, "a declared name lies in its file");
    RequireInside(d.Whole, file_size, "a declaration lies in its file");
    Require(d.Whole.Begin <= d.NameSpan.Begin && d.NameSpan.End <= d.Whole.End, "the name lies in its declaration");
  }
  std::int32_t previous_end = 0;
  for (const Reference& r : analysis.References) {
    RequireInside(r.Whole, script.size(), "a reference lies in the script");
    // Each reference may start exactly where the one before ended, but not earlier: after one
    // ending at 5, a start of 5 passes and 4 fails.
    Require(r.Whole.Begin >= previous_end, "references in order, apart");
    // Both comparisons are strict, unlike those for declarations, because at least one delimiter
    // byte must stand on either side of the name.
    Require(r.Whole.Begin < r.NameSpan.Begin && r.NameSpan.End < r.Whole.End, "the name lies inside the delimiters");
    // A target of -1 is accepted. The cast keeps the comparison signed; against an unsigned size,
    // -1 would count as a huge number and fail.
    Require(r.Target >= -1 && r.Target < static_cast<int>(analysis.Declarations.size()), "a target is a declaration");
    // Addresses are compared, so r must stay a reference to the element in the list; a copy would
    // never match.
    Require(analysis.ReferenceAt(PairFile::Script, r.Whole.Begin) == &r, "a reference is found at its place");
    previous_end = r.Whole.End;
  }
  // The queries, at a few offsets the input picks.
  for (std::size_t i = 0; i < std::min<std::size_t>(size, 8); ++i) {
    // Scales a byte to the whole script, both ends included: 0 gives offset 0 and 255 gives
    // script.size(). With 510 bytes of script, 128 gives 256.
    const auto offset = static_cast<std::int32_t>(data[i] * script.size() / 255);
    for (const CompletionItem& item : analysis.Complete(PairFile::Script, offset)) {
      RequireInside(item.Replace, script.size(), "a completion replaces part of the script");
    }
    const int declaration = analysis.DeclarationAt(PairFile::Script, offset);
    // With no declaration at the offset the bound is 0, so the negative index only exercises the
    // call.
    Require(analysis.Uses(declaration).size() >= (declaration < 0 ? 0u : 1u), "a name is used at its declaration");
  }
  if (!analysis.References.empty()) {
    const auto result = analysis.Rename(PairFile::Script, analysis.References[0].NameSpan.Begin, "X");
    // Any other result of Rename is accepted unchecked; only a list of edits has spans to hold to
    // their files.
    if (const auto* edits = std::get_if<std::vector<TextEdit>>(&result)) {
      for (const TextEdit& edit : *edits)
        RequireInside(edit.Span, edit.File == PairFile::Script ? script.size() : declarations.size(),
                      "an edit lies in its file");
    }
  }
  (void)analysis.DeclareVariable("NEW");
  return 0;
}
