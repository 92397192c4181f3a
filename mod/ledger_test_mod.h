// A little mod for the ledger's tests: its scripts analysed, their claims
// collected and joined, as the mod tool and the server do.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "mod/register_ledger.h"
#include "text/cp1251.h"

namespace varnel {
namespace testing_mod {

// A script of a little mod: a pair when txt is set, else a plain script.
struct Source {
  std::string name;
  std::string txt;
  std::string erm;
  bool plain = false;
};

inline std::string Utf8(const Message& message) {
  std::string out;
  for (const Message::Piece& piece : message.pieces()) {
    out += piece.Kind == Message::PieceKind::Text ? Cp1251ToUtf8(piece.Bytes) : piece.Bytes;
  }
  return out;
}

class Mod {
 public:
  explicit Mod(std::vector<Source> sources) : sources_(std::move(sources)) {
    std::vector<ScriptClaims> claims;
    for (const Source& source : sources_) {
      LedgerScript script;
      script.ScriptLabel = source.name + ".erm";
      script.Script = source.erm;
      if (!source.plain) {
        analyses_.push_back(std::make_unique<PairAnalysis>(PairAnalysis::Analyse(source.txt, source.erm)));
        script.DeclarationsLabel = source.name + ".txt";
        script.Declarations = source.txt;
        script.Analysis = analyses_.back().get();
      }
      claims.push_back(CollectClaims(script));
      scripts.push_back(script);
    }
    ledger = RegisterLedger::Join(std::move(claims));
  }

  // The claims of a script as it now reads, for RegisterLedger::Replace.
  static ScriptClaims Claims(const Source& source) {
    LedgerScript script;
    script.ScriptLabel = source.name + ".erm";
    script.Script = source.erm;
    std::unique_ptr<PairAnalysis> analysis;
    if (!source.plain) {
      analysis = std::make_unique<PairAnalysis>(PairAnalysis::Analyse(source.txt, source.erm));
      script.DeclarationsLabel = source.name + ".txt";
      script.Declarations = source.txt;
      script.Analysis = analysis.get();
    }
    return CollectClaims(script);
  }

  // Everything the ledger holds, in its order: each claim with who else
  // claims its register, each script's warnings as they stand.
  std::vector<std::string> Dump() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ledger.Claims.size(); ++i) {
      const Claim& claim = ledger.At(static_cast<int>(i));
      std::string line = std::to_string(ledger.Claims[i].Script) + " " + RegisterText(claim.Kind, claim.First) + " " +
                         claim.Name + " " + std::to_string(claim.OthersCount) + ":";
      for (const int other : claim.Others) line += " " + Utf8(ledger.Describe(other));
      out.push_back(line);
    }
    for (const ScriptClaims& script : ledger.Scripts) {
      for (const LedgerWarning& warning : script.Warnings) {
        out.push_back(script.ScriptLabel + " " + std::to_string(warning.Line) + " " + std::to_string(warning.Move) +
                      " " + Utf8(warning.Text));
      }
    }
    return out;
  }

  // "file:line:column: text", sorted.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (const ScriptClaims& script : ledger.Scripts) {
      for (const LedgerWarning& warning : script.Warnings) {
        out.push_back((warning.File == PairFile::Declarations ? script.DeclarationsLabel : script.ScriptLabel) + ":" +
                      std::to_string(warning.Line) + ":" + std::to_string(warning.Column) + ": " + Utf8(warning.Text));
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  RegisterLedger ledger;
  std::vector<LedgerScript> scripts;  // as the ledger read them

 private:
  std::vector<Source> sources_;
  std::vector<std::unique_ptr<PairAnalysis>> analyses_;
};

}  // namespace testing_mod
}  // namespace varnel
