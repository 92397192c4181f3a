// The register ledger of a mod: every register that any of its scripts
// claims, with who claims it, and the warnings about claims that break each
// other in the game, which loads every script of every mod into one set of
// registers. The compiler sees one pair at a time and compiles all of this.
//
// Each script's claims are collected on their own (CollectClaims), so a
// store that keeps a mod current redoes only a changed script's; the ledger
// then joins them all (RegisterLedger::Join).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/pair_analysis.h"
#include "text/message.h"

namespace varnel {

// One script of the mod: a pair, or a plain ERM script (no declarations, no
// analysis), which the ledger reads for its raw registers alone.
struct LedgerScript {
  // The files as messages name them, in the system's encoding; the
  // declarations' empty for a plain script.
  std::string DeclarationsLabel;
  std::string ScriptLabel;
  std::string_view Declarations;
  std::string_view Script;
  const PairAnalysis* Analysis = nullptr;  // the pair's; nullptr for a plain script
};

enum class ClaimWay { Declared, Local, Raw };  // in the .txt, by "~", written raw

// Registers [First, First + Count) of one kind letter.
struct Claim {
  ClaimWay Way = ClaimWay::Declared;
  unsigned char Kind = 'v';
  std::int64_t First = 0;
  std::int64_t Count = 1;  // N of a block NAME[N]
  bool Block = false;      // declared with [N]
  std::string Name;        // as written; empty for a raw register
  PairFile File = PairFile::Script;
  ByteSpan Span;  // the name, or the raw register
  std::int32_t Line = 1;
  std::int32_t Column = 1;
  // Filled by the join: claims of other scripts on a register of this one,
  // as indices into the ledger's claims (the first few), and how many.
  std::vector<int> Others;
  int OthersCount = 0;
};

struct LedgerWarning {
  int Script = 0;  // index into the ledger's scripts
  PairFile File = PairFile::Script;
  ByteSpan Span;
  std::int32_t Line = 1;
  std::int32_t Column = 1;
  Message Text;  // Windows-1251, the file names in the system's encoding
  // Two names on one register: the claim of this script (an index into its
  // Claims) that a fix would move to a free register; -1 for other warnings.
  int Move = -1;
};

// A name the script declares, of any kind, for a search over the workspace.
struct ScriptName {
  std::string Name;  // as declared
  NameKind Kind = NameKind::Variable;
  PairFile File = PairFile::Declarations;
  ByteSpan Span;  // the name
  // The value, cut after 60 bytes or at a line end with "..." behind.
  std::string Value;
};

// A register that a reference reaches outside its name's registers, by an
// index past the block or on a name declared without one ($X[3]$ for
// X = v1 is v4).
struct ReachedRegister {
  unsigned char Kind = 'v';
  std::int64_t Number = 0;
  friend bool operator==(const ReachedRegister&, const ReachedRegister&) = default;
};

// What one script claims, and the warnings it earns alone: two names on one
// register of a file, a block over another name, an index past its block, a
// name of two alphabets, a file in UTF-8.
struct ScriptClaims {
  std::string DeclarationsLabel;
  std::string ScriptLabel;
  std::vector<Claim> Claims;  // raw registers once each, at their first use
  std::vector<LedgerWarning> Warnings;
  std::vector<ScriptName> Names;         // every declaration of the pair, in its order
  std::vector<ReachedRegister> Reached;  // each once
};

ScriptClaims CollectClaims(const LedgerScript& script);

// v, w and z with a number not below 0 are shared by every script the game
// loads; y, x, e and z below 0 live in one trigger or function.
bool SharedRegister(unsigned char kind, std::int64_t number);

// "v100", "z-3".
std::string RegisterText(unsigned char kind, std::int64_t number);
// "v200–v203" for a block of four, "v100" for one register.
std::string ClaimedRegisters(const Claim& claim);

class RegisterLedger {
 public:
  // Joins every script's claims and adds the warnings between scripts: a
  // shared register claimed under different names or by a name and a raw
  // use, and one name declared on different registers in two pairs.
  static RegisterLedger Join(std::vector<ScriptClaims> scripts);
  // The same ledger as the join of every script's claims with one script's
  // replaced: what a keystroke changes is merged in, and the claims that
  // meet no other script's are passed over, not joined again.
  void Replace(std::size_t script, ScriptClaims claims);
  // The same for several scripts at once, by their index.
  void Replace(std::vector<std::pair<std::size_t, ScriptClaims>> changed);
  // The scripts whose warnings the last Join or Replace may have changed, in
  // order: every script after a join; after a replacement the scripts
  // replaced and those whose warnings between scripts are not what they were.
  const std::vector<std::size_t>& Moved() const { return moved_; }

  struct Entry {
    int Script = 0;
    int Claim = 0;  // index into Scripts[Script].Claims
  };

  std::vector<ScriptClaims> Scripts;  // the warnings of each: its own and those between scripts
  std::vector<Entry> Claims;          // every claim, by kind letter, number, then script
  const Claim& At(const Entry& entry) const {
    return Scripts[static_cast<std::size_t>(entry.Script)].Claims[static_cast<std::size_t>(entry.Claim)];
  }
  const Claim& At(int claim) const { return At(Claims[static_cast<std::size_t>(claim)]); }
  // "HP в hero.txt, строка 3", "напрямую в events.erm, строка 7".
  Message Describe(int claim) const;

  // Whether a script claims or reaches one of count registers of kind from
  // first on.
  bool Touches(int script, unsigned char kind, std::int64_t first, std::int64_t count) const;
  // The lowest of count registers of kind in a row that no claim or reach
  // holds (of every script, or of one script alone when script is not -1):
  // the first such run from `from` upwards, or for a negative from the first
  // run downwards whose highest register is at most from.
  std::int64_t FreeRun(unsigned char kind, std::int64_t from, std::int64_t count, int script = -1) const;

 private:
  // What orders Claims (kind letter, number, named before raw; then script
  // and claim) and how far each claim reaches, kept beside each entry: the
  // walk over the registers reads no claim that meets no other.
  struct Order {
    unsigned char Kind = 'v';
    bool Raw = false;
    std::int64_t First = 0;
    std::int64_t Count = 1;
  };
  static Order OrderOf(const Claim& claim);
  static bool Before(const Order& a, const Order& b) {
    if (a.Kind != b.Kind) return a.Kind < b.Kind;
    if (a.First != b.First) return a.First < b.First;
    return a.Raw < b.Raw;
  }
  void AddNames(std::size_t script);
  void RemoveNames(std::size_t script);
  // The warnings between scripts and every claim's Others, made afresh;
  // moved_ the scripts marked in replaced and those whose warnings between
  // scripts changed.
  void Derive(const std::vector<bool>& replaced);

  std::vector<Order> order_;        // per entry of Claims
  std::vector<std::size_t> own_;    // per script: how many of its Warnings are its own
  std::vector<Entry> with_others_;  // the claims whose Others the last Derive filled
  std::vector<std::size_t> moved_;
  // Declared names, folded, with their claims in the order of the scripts;
  // and the names of more than one claim, the only ones that may earn a
  // warning, in order.
  std::unordered_map<std::string, std::vector<Entry>> names_;
  std::set<std::string, std::less<>> shared_names_;
};

}  // namespace varnel
