// What the compiler knows about a script pair, for an editor: the first
// error, every declaration and reference with its place, and the answers
// built on them (completion, what a reference stands for, uses, rename, the
// next free register). Everything is Windows-1251 bytes and byte offsets
// into the file's own bytes; turning them into editor positions is the
// server's job.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "analysis/text_pool.h"

namespace varnel {

enum class PairFile { Declarations, Script };  // quest.txt, quest.erm

// [Begin, End) in one file's bytes.
struct ByteSpan {
  std::int32_t Begin = 0;
  std::int32_t End = 0;
  bool Contains(std::int32_t offset) const { return offset >= Begin && offset < End; }
  friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

// The compiler's own message, without the "\r\nОшибка в строке №N" tail;
// the file-kind prefix stays as the compiler gives it.
struct PairDiagnostic {
  PairFile File = PairFile::Script;
  ByteSpan Span;  // the offending reference, name or declaration
  std::string Text;
  std::int32_t Line = 0;  // the line the compiler's message names; 0 for an error of a whole file
};

enum class NameKind { Variable, Constant, Local };

struct Declaration {
  NameKind Kind = NameKind::Variable;
  PairFile File = PairFile::Declarations;
  std::string Name;   // as written, trimmed and cut at "[" as the compiler does
  ByteSpan NameSpan;  // the name in its file
  ByteSpan Whole;     // the whole declaration: its line, or the "~" construct
  std::string Value;  // "v101" for a variable, the constant's text
  ByteSpan Scope;     // locals: from the declaration to its "~~" or the end of the script
};

// One $NAME$, @NAME@ or (NAME) of the script.
struct Reference {
  NameKind Kind = NameKind::Variable;
  unsigned char Sigil = '$';   // '$', '@' or '('
  ByteSpan Whole;              // delimiters included
  ByteSpan NameSpan;           // the name as written, without its [index]
  std::int32_t Index = 0;      // 0 without an [index]
  int Target = -1;             // index into Declarations; -1 when undeclared
  std::string_view StandsFor;  // "v103", "103", the constant's text (index applied); kept by the analysis
};

struct CompletionItem {
  std::string Label;   // the name as declared
  std::string Detail;  // the value: "v101", the constant's text shortened
  NameKind Kind = NameKind::Variable;
  std::string Insert;  // the name and the closing delimiter
  ByteSpan Replace;    // what Insert replaces: the name typed so far, or a declared name and its delimiter
};

struct TextEdit {
  PairFile File = PairFile::Script;
  ByteSpan Span;
  std::string NewText;
};

class PairAnalysis {
 public:
  // Runs the compiler's own stages over the two texts in memory; never throws.
  // After an error each stage goes on behind it, so what follows is known too.
  static PairAnalysis Analyse(std::string_view declarations, std::string_view script);
  // Only the first error, at the compiler's own speed.
  static std::optional<PairDiagnostic> Check(std::string_view declarations, std::string_view script);

  std::optional<PairDiagnostic> Error;    // the first error the compiler stops at
  std::vector<PairDiagnostic> Errors;     // every construct the compiler would stop at, in the order met
  std::vector<Declaration> Declarations;  // in the order met: the .txt, then the script's locals
  std::vector<Reference> References;      // in the order of the script

  // Names that fit after the "$", "@" or "(" before offset; empty elsewhere.
  std::vector<CompletionItem> Complete(PairFile file, std::int32_t offset) const;
  // The reference whose Whole holds offset, or nullptr.
  const Reference* ReferenceAt(PairFile file, std::int32_t offset) const;
  // The declaration whose name or reference is under offset, or -1.
  int DeclarationAt(PairFile file, std::int32_t offset) const;
  // The declaration's name and every reference to it.
  std::vector<std::pair<PairFile, ByteSpan>> Uses(int declaration) const;
  // The declarations of one file, for its outline.
  std::vector<int> Symbols(PairFile file) const;
  // Edits that rename the name under offset everywhere it is used, or the
  // Windows-1251 text of why the compiler would refuse new_name.
  std::variant<std::vector<TextEdit>, std::string> Rename(PairFile file, std::int32_t offset,
                                                          std::string_view new_name) const;
  // "NAME = v<N>" (no line end): the next free register for an undeclared variable.
  std::string DeclareVariableLine(std::string_view name) const;
  // The same line added at the end of the declaration file, ended as its lines end.
  TextEdit DeclareVariable(std::string_view name) const;

 private:
  std::string declarations_;
  std::string script_;
  std::vector<ByteSpan> broken_;  // script constructs the pass broke off in, in order
  TextPool stands_for_;           // what the references stand for, each text once
};

}  // namespace varnel
