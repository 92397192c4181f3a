/*
 * Works out which ERM registers each script takes and where those claims clash, within one script
 * and between scripts. Collector turns one LedgerScript into a ScriptClaims: named claims from the
 * analysis, raw ones from the script text, and the warnings that need no other script.
 * RegisterLedger::Join puts the claims of several scripts into one sorted list, and Replace swaps
 * some scripts' claims without sorting the rest again. Both end in Derive, which drops the
 * warnings between scripts and builds them anew behind each script's own. FreeRun, Touches and
 * Describe answer questions about the joined claims.
 */
#include "mod/register_ledger.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <unordered_set>

#include "analysis/pair_collector.h"
#include "compiler/decl/typed_value.h"
#include "compiler/scan/text_ops.h"
#include "mod/name_letters.h"
#include "mod/raw_registers.h"
#include "text/cp1251.h"

namespace varnel {

namespace {

// The most claimants a warning or a table row names; the rest are counted.
constexpr int kNamedOthers = 3;

// Lines and columns of offsets in one text, by bisection over its line starts.
class LineIndex {
 public:
  // Stores the offset just behind each '\n', so "ab\ncd" gives the starts 0 and 3. A text that
  // ends in a newline gets one last empty line.
  explicit LineIndex(std::string_view text) {
    starts_.push_back(0);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; at != end;) {
      const auto* line_end = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (line_end == nullptr) break;
      at = line_end + 1;
      starts_.push_back(static_cast<std::int32_t>(at - begin));
    }
  }
  std::pair<std::int32_t, std::int32_t> LineAndColumn(std::int32_t offset) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const auto line = static_cast<std::int32_t>(after - starts_.begin());
    return {line, offset - *(after - 1) + 1};
  }

 private:
  // Ascending and never empty: the leading 0 is what makes the step back in LineAndColumn valid.
  std::vector<std::int32_t> starts_;
};

// Returns the message it was given, so that further pieces can be chained onto it.
Message& AddNumber(Message& message, std::int64_t number) { return message.Text(std::to_string(number)); }

// "ARMY[4]" for a block, the name alone for anything else.
std::string Shown(const Claim& claim) {
  // The brackets depend on Block, not on Count, so a block declared as "X[1]" is still shown with
  // its size.
  return claim.Block ? claim.Name + "[" + std::to_string(claim.Count) + "]" : claim.Name;
}

// A value for a list of names: its first line, cut after 60 bytes.
std::string ShownValue(std::string_view value) {
  // With no line break find_first_of gives npos, and the minimum falls back to 60. A value of
  // exactly 60 bytes is shown whole; one of 61 loses its last byte and gets the dots.
  constexpr std::size_t kLongest = 60;
  const std::size_t end = std::min(value.find_first_of("\r\n"), kLongest);
  return end < value.size() ? std::string(value.substr(0, end)) + "..." : std::string(value);
}

// "2-я буква".
std::string Ordinal(std::int32_t offset) {
  static constexpr Cp1251Literal kLetter = u8"-я буква";
  return std::to_string(offset + 1) + std::string(kLetter.view());
}

// Gathers what one script says about registers by itself. Serves for a single Run, because Run
// moves the result out.
class Collector {
 public:
  // Keeps a reference to the script, which must outlive the collector. The line starts of both
  // texts are built once here, since each claim and each warning looks its place up in them.
  explicit Collector(const LedgerScript& script)
      : script_(script), declaration_lines_(script.Declarations), script_lines_(script.Script) {
    out_.DeclarationsLabel = script.DeclarationsLabel;
    out_.ScriptLabel = script.ScriptLabel;
  }

  // The order matters: Declarations fills the claims and claim_of_, which the two checks after it
  // read. Without an analysis there are no names to work with, so only the script's encoding and
  // its raw registers are looked at.
  ScriptClaims Run() {
    if (script_.Analysis != nullptr) CheckEncoding(PairFile::Declarations);
    CheckEncoding(PairFile::Script);
    if (script_.Analysis != nullptr) {
      Declarations();
      SameFileCollisions();
      IndicesPastClaims();
    }
    // Last, so that the raw claims are appended behind the named ones and the positions held in
    // claim_of_ stay right.
    RawRegisters();
    return std::move(out_);
  }

 private:
  std::string_view Text(PairFile file) const {
    return file == PairFile::Declarations ? script_.Declarations : script_.Script;
  }
  const std::string& Label(PairFile file) const {
    return file == PairFile::Declarations ? script_.DeclarationsLabel : script_.ScriptLabel;
  }
  // Serves claims and warnings alike, as both carry File, Span, Line and Column. The line index
  // has to belong to the same file as the span, so both are chosen by the one argument.
  template <typename Placed>
  void Place(Placed& placed, PairFile file, ByteSpan span) {
    placed.File = file;
    placed.Span = span;
    const LineIndex& lines = file == PairFile::Declarations ? declaration_lines_ : script_lines_;
    std::tie(placed.Line, placed.Column) = lines.LineAndColumn(span.Begin);
  }
  // move is the position, among this script's claims, of the claim the warning suggests moving; -1
  // stands for none.
  void Warn(PairFile file, ByteSpan span, Message text, int move = -1) {
    LedgerWarning warning;
    Place(warning, file, span);
    warning.Text = std::move(text);
    warning.Move = move;
    out_.Warnings.push_back(std::move(warning));
  }

  // Utf8WithoutMark yields an offset when it finds something to report. The warning gets an empty
  // span there, a place to point at and not a stretch of text.
  void CheckEncoding(PairFile file) {
    const auto at = Utf8WithoutMark(Text(file));
    if (!at) return;
    static constexpr Cp1251Literal kHead = u8"Файл ";
    static constexpr Cp1251Literal kTail =
        u8" сохранён в кодировке UTF-8: он скомпилируется, но каждая русская буква попадёт в игру двумя "
        u8"неверными. Сохраните его в кодировке Windows-1251 (ANSI): в Блокноте «Сохранить как», кодировка "
        u8"ANSI; в Linux iconv -f UTF-8 -t CP1251.";
    Warn(file, {*at, *at}, Message(kHead).Path(Label(file)).Text(kTail));
  }

  // Warns once per name, listing its stray letters with their places counted from 1.
  void CheckLetters(const Declaration& declaration) {
    const std::vector<StrayLetter> stray = StrayLetters(declaration.Name);
    if (stray.empty()) return;
    static constexpr Cp1251Literal kHead = u8"В имени ";
    static constexpr Cp1251Literal kMixed = u8" смешаны латинские и русские буквы; ";
    static constexpr Cp1251Literal kCyrillic = u8"русские здесь: ";
    static constexpr Cp1251Literal kLatin = u8"латинские здесь: ";
    static constexpr Cp1251Literal kLooksCyrillic = u8", похожа на русскую ";
    static constexpr Cp1251Literal kLooksLatin = u8", похожа на латинскую ";
    Message text(kHead);
    // The first stray letter picks the heading, "Cyrillic here" or "Latin here", for the whole
    // list.
    text.Text(declaration.Name).Text(kMixed).Text(stray[0].Cyrillic ? kCyrillic.view() : kLatin.view());
    for (std::size_t i = 0; i < stray.size(); ++i) {
      if (i > 0) text.Text(", ");
      text.Text(std::string(1, declaration.Name[static_cast<std::size_t>(stray[i].Offset)]))
          .Text(" (")
          .Text(Ordinal(stray[i].Offset));
      // A zero LookAlike means there is no similar letter of the other alphabet to name, so that
      // part of the text is left out.
      if (stray[i].LookAlike != 0) {
        text.Text(stray[i].Cyrillic ? kLooksLatin.view() : kLooksCyrillic.view())
            .Text(std::string(1, stray[i].LookAlike));
      }
      text.Text(")");
    }
    Warn(declaration.File, declaration.NameSpan, text.Text("."));
  }

  // N of "NAME[N] = ...", which the compiler cuts off the name; 0 without one.
  std::int64_t BlockSize(const Declaration& declaration) const {
    const std::string_view text = Text(declaration.File);
    const auto open = static_cast<std::size_t>(declaration.NameSpan.End);
    // The bracket must follow the name directly. In "A = v1[2]" the byte behind the name is a
    // blank, so the bracket in the value is not taken for a size.
    if (open >= text.size() || text[open] != '[') return 0;
    const std::size_t end = static_cast<std::size_t>(declaration.Whole.End);
    const std::size_t close = text.find(']', open);
    const std::size_t equals = text.find('=', open);
    // The closing bracket must come before the "=" and within the declaration, which keeps a
    // bracket in the value or in later text from closing this one. If no "=" follows, equals is
    // npos and sets no limit.
    if (close == std::string_view::npos || close > end || close > equals) return 0;
    const auto size = ParseInteger(TrimBlanks(text.substr(open + 1, close - open - 1)));
    // An unreadable, zero or negative size counts as no block, so the caller then leaves the claim
    // a plain one.
    return size && *size > 0 ? *size : 0;
  }

  // Lists each declaration in Names, but makes a claim only of those that stand for a register.
  // Constants and plain numbers keep -1 in claim_of_, which the index check takes as "nothing to
  // check".
  void Declarations() {
    const std::vector<Declaration>& declarations = script_.Analysis->Declarations;
    claim_of_.assign(declarations.size(), -1);
    for (std::size_t k = 0; k < declarations.size(); ++k) {
      const Declaration& declaration = declarations[k];
      CheckLetters(declaration);
      out_.Names.push_back(
          {declaration.Name, declaration.Kind, declaration.File, declaration.NameSpan, ShownValue(declaration.Value)});
      if (declaration.Kind == NameKind::Constant) continue;
      const TVar value = ParseTypedValue(declaration.Value);
      if (value.Kind < 'a' || value.Kind > 'z') continue;  // a number, not a register
      Claim claim;
      claim.Way = declaration.File == PairFile::Declarations ? ClaimWay::Declared : ClaimWay::Local;
      claim.Kind = value.Kind;
      claim.First = value.Number;
      // Any size above zero makes a block, even [1]. That matters later: an index outside a block
      // is warned of, one outside a plain name is only noted as reached.
      if (const std::int64_t size = BlockSize(declaration)) {
        claim.Count = size;
        claim.Block = true;
      }
      claim.Name = declaration.Name;
      Place(claim, declaration.File, declaration.NameSpan);
      // Taken before the push, so it is the position the claim is about to get.
      claim_of_[k] = static_cast<int>(out_.Claims.size());
      out_.Claims.push_back(std::move(claim));
    }
  }

  // Two names of the declaration file on one register, or a block over
  // another name's.
  void SameFileCollisions() {
    // Holds positions in out_.Claims, not copies, because the same numbers go into the warnings as
    // the claim to move. Names declared in the script itself are left out.
    std::vector<int> order;
    for (std::size_t i = 0; i < out_.Claims.size(); ++i) {
      if (out_.Claims[i].Way == ClaimWay::Declared) order.push_back(static_cast<int>(i));
    }
    const auto claim = [&](int i) -> const Claim& { return out_.Claims[static_cast<std::size_t>(i)]; };
    // Sorting by kind and first register puts each claim's possible overlaps right behind it, so
    // the scan can stop at the first one that starts past its end.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return std::tie(claim(a).Kind, claim(a).First) < std::tie(claim(b).Kind, claim(b).First);
    });
    static constexpr Cp1251Literal kRegister = u8"Регистр ";
    static constexpr Cp1251Literal kTaken = u8" уже занят в этом файле: ";
    static constexpr Cp1251Literal kLine = u8", строка ";
    static constexpr Cp1251Literal kBlock = u8"Блок ";
    static constexpr Cp1251Literal kReaches = u8" заходит на ";
    for (std::size_t i = 0; i < order.size(); ++i) {
      const Claim& a = claim(order[i]);
      int reported = 0;
      for (std::size_t j = i + 1; j < order.size() && reported < kNamedOthers; ++j) {
        const Claim& b = claim(order[j]);
        // ARMY[4] on v10 covers v10 to v13: a name on v13 is reported, one on v14 ends the scan.
        // Since starts only grow from there, nothing further on can overlap either.
        if (b.Kind != a.Kind || b.First >= a.First + a.Count) break;
        ++reported;
        if (b.First == a.First) {
          // On the later of the two, naming the earlier.
          const bool b_later = b.Span.Begin >= a.Span.Begin;
          const Claim& later = b_later ? b : a;
          const Claim& earlier = b_later ? a : b;
          Message text(kRegister);
          text.Text(RegisterText(a.Kind, a.First)).Text(kTaken).Text(earlier.Name).Text(kLine);
          Warn(later.File, later.Span, AddNumber(text, earlier.Line), b_later ? order[j] : order[i]);
        } else {
          Message text(kBlock);
          text.Text(Shown(a))
              .Text(" (")
              .Text(ClaimedRegisters(a))
              .Text(")")
              .Text(kReaches)
              .Text(RegisterText(b.Kind, b.First));
          text.Text(": ").Text(b.Name).Text(kLine);
          // The warning stands on the block whose range runs over the other name, but the claim to
          // move is whichever of the two is declared later in the file.
          Warn(a.File, a.Span, AddNumber(text, b.Line), b.Span.Begin >= a.Span.Begin ? order[j] : order[i]);
        }
      }
    }
  }

  // An index outside a declared block is warned of; every register an
  // index takes a reference to outside its name's is noted as reached.
  void IndicesPastClaims() {
    static constexpr Cp1251Literal kHead = u8"Индекс ";
    static constexpr Cp1251Literal kPast = u8" выходит за блок ";
    static constexpr Cp1251Literal kGives = u8": здесь получится ";
    for (const Reference& reference : script_.Analysis->References) {
      if (reference.Target < 0 || reference.Kind == NameKind::Constant) continue;
      const int index = claim_of_[static_cast<std::size_t>(reference.Target)];
      if (index < 0) continue;
      const Claim& claim = out_.Claims[static_cast<std::size_t>(index)];
      // An index inside the claim gives a register that the claim already holds. A negative index
      // goes on to the code below, like one past the end.
      if (reference.Index >= 0 && reference.Index < claim.Count) continue;
      const ReachedRegister reached{claim.Kind, claim.First + reference.Index};
      // The key has the kind above bit 32 and the number below it. The cast to 32 unsigned bits
      // keeps the sign of a negative number from spilling into the kind. Repeated references to
      // one register are noted once, though each still gets its own warning when the name is a
      // block.
      if (reached_.insert((std::int64_t{reached.Kind} << 32) ^ static_cast<std::uint32_t>(reached.Number)).second) {
        out_.Reached.push_back(reached);
      }
      // For ARMY[4] on v10, index 5 reaches v15 and is warned of. For a plain name on v10, index 2
      // reaches v12 and is only recorded, so that Touches and FreeRun count v12 as taken.
      if (!claim.Block) continue;
      Message text(kHead);
      AddNumber(text, reference.Index)
          .Text(kPast)
          .Text(Shown(claim))
          .Text(" (")
          .Text(ClaimedRegisters(claim))
          .Text(")");
      Warn(PairFile::Script, reference.Whole, text.Text(kGives).Text(reference.StandsFor));
    }
  }

  // Adds one claim for each distinct raw register, placed at its first use in the script. Derive
  // relies on this: several raw claims on one register then come from as many scripts.
  void RawRegisters() {
    // The script's own constructs are no ERM text: their names and values
    // are not raw registers.
    std::vector<ByteSpan> skip;
    // Without an analysis nothing is skipped, and the whole script is scanned as ERM text.
    if (script_.Analysis != nullptr) skip = OwnConstructs(*script_.Analysis);
    std::unordered_set<std::int64_t> seen;
    for (const RawRegister& raw : FindRawRegisters(script_.Script, skip)) {
      // Same key as in reached_, so y-3 and y3 stay apart.
      if (!seen.insert((std::int64_t{raw.Kind} << 32) ^ static_cast<std::uint32_t>(raw.Number)).second) continue;
      Claim claim;
      claim.Way = ClaimWay::Raw;
      claim.Kind = raw.Kind;
      claim.First = raw.Number;
      Place(claim, PairFile::Script, raw.Span);
      out_.Claims.push_back(std::move(claim));
    }
  }

  // Borrowed from the caller of CollectClaims.
  const LedgerScript& script_;
  LineIndex declaration_lines_;
  LineIndex script_lines_;
  ScriptClaims out_;
  std::vector<int> claim_of_;  // per declaration of the analysis, its claim or -1
  std::unordered_set<std::int64_t> reached_;
};

}  // namespace

// Decides whether claims in different scripts can conflict at all: v, w and z from 0 up can, while
// z below 0, y, x and e cannot.
bool SharedRegister(unsigned char kind, std::int64_t number) {
  return kind == 'v' || kind == 'w' || (kind == 'z' && number >= 0);
}

// The sign is kept, as in "z-5".
std::string RegisterText(unsigned char kind, std::int64_t number) {
  return std::string(1, static_cast<char>(kind)) + std::to_string(number);
}

// First and last register, both included: four registers from v10 give "v10–v13", as 10 + 4 - 1 =
// 13.
std::string ClaimedRegisters(const Claim& claim) {
  std::string text = RegisterText(claim.Kind, claim.First);
  if (claim.Count > 1) {
    static constexpr Cp1251Literal kDash = u8"–";
    text += std::string(kDash.view()) + RegisterText(claim.Kind, claim.First + claim.Count - 1);
  }
  return text;
}

// The temporary Collector lives only for this call, so its reference to the script cannot outlast
// the argument.
ScriptClaims CollectClaims(const LedgerScript& script) { return Collector(script).Run(); }

// index is a position in the ledger's sorted Claims, not in a script's own list, so it holds only
// until the next Replace. The file name goes in as a Path piece, which Derive carries over as a
// path when it builds this text into a warning.
Message RegisterLedger::Describe(int index) const {
  const Entry& entry = Claims[static_cast<std::size_t>(index)];
  const ScriptClaims& script = Scripts[static_cast<std::size_t>(entry.Script)];
  const Claim& claim = At(entry);
  static constexpr Cp1251Literal kIn = u8" в ";
  static constexpr Cp1251Literal kRaw = u8"напрямую в ";
  static constexpr Cp1251Literal kLine = u8", строка ";
  Message text;
  if (claim.Way == ClaimWay::Raw) {
    text.Text(kRaw);
  } else {
    text.Text(Shown(claim)).Text(kIn);
  }
  text.Path(claim.File == PairFile::Declarations ? script.DeclarationsLabel : script.ScriptLabel).Text(kLine);
  return AddNumber(text, claim.Line);
}

// True if the script claims or reaches any register in [first, first + count). The claim test
// compares two half-open ranges: a block on v10 to v13 (10, count 4) meets a query for v13 and v14
// (13, count 2), since 10 < 15 and 13 < 14. script must be a valid position; there is no "all
// scripts" value here.
bool RegisterLedger::Touches(int script, unsigned char kind, std::int64_t first, std::int64_t count) const {
  const ScriptClaims& claims = Scripts[static_cast<std::size_t>(script)];
  const auto within = [&](std::int64_t number) { return number >= first && number < first + count; };
  return std::any_of(claims.Claims.begin(), claims.Claims.end(),
                     [&](const Claim& claim) {
                       return claim.Kind == kind && claim.First < first + count && first < claim.First + claim.Count;
                     }) ||
         std::any_of(claims.Reached.begin(), claims.Reached.end(),
                     [&](const ReachedRegister& reached) { return reached.Kind == kind && within(reached.Number); });
}

// Finds the nearest run of count free registers, going up from a start of 0 or more and down from
// a negative one. A negative script searches against the claims of all scripts, any other value
// against that script alone. The result is the lowest number of the run in both directions, and no
// limit is put on how far it may go.
std::int64_t RegisterLedger::FreeRun(unsigned char kind, std::int64_t from, std::int64_t count, int script) const {
  // Below 0 the search runs upwards over the numbers turned round: a
  // register x stands at -x.
  const bool down = from < 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> held;  // [begin, end)
  const auto hold = [&](std::int64_t first, std::int64_t size) {
    if (down) {
      // Turned round, a block on z-5 and z-4 (first -5, size 2) becomes [4, 6): 1 - (-3) = 4 and 1
      // - (-5) = 6.
      held.emplace_back(1 - (first + size), 1 - first);
    } else {
      held.emplace_back(first, first + size);
    }
  };
  for (std::size_t s = 0; s < Scripts.size(); ++s) {
    if (script >= 0 && static_cast<std::size_t>(script) != s) continue;
    for (const Claim& claim : Scripts[s].Claims) {
      if (claim.Kind == kind) hold(claim.First, claim.Count);
    }
    for (const ReachedRegister& reached : Scripts[s].Reached) {
      if (reached.Kind == kind) hold(reached.Number, 1);
    }
  }
  // Sorting by begin lets one pass do. Ranges may still overlap or repeat, as claims of several
  // scripts and reached registers are mixed here.
  std::sort(held.begin(), held.end());
  std::int64_t at = down ? -from : from;
  for (const auto& [begin, end] : held) {
    // A range that ends at or before the candidate cannot block it. Skipping it also keeps a short
    // range inside a longer one from pulling the candidate back.
    if (end <= at) continue;
    // The gap in front of this range is wide enough, and later ranges begin no earlier, so the
    // candidate stands.
    if (begin >= at + count) break;
    at = end;
  }
  // With [4, 6) held, a search from -4 for 2 registers moves at from 4 to 6 and returns -(6 + 2 -
  // 1) = -7, the run -7 and -6.
  return down ? -(at + count - 1) : at;
}

namespace {

// What one claim's warning will say. Named stops growing at kNamedOthers, while Count goes on, and
// the difference becomes the "and more" at the end.
struct Conflicts {
  std::vector<std::pair<int, std::int64_t>> Named;  // the claim and the register where they meet
  int Count = 0;
};

// The count rises even when the entry is not kept.
void Note(Conflicts& conflicts, int other, std::int64_t where) {
  if (conflicts.Count++ < kNamedOthers) conflicts.Named.emplace_back(other, where);
}

// Keeps one position more than a warning names; OthersCount is the full number and may be larger
// than the list.
void NoteOther(Claim& claim, int other) {
  if (claim.OthersCount++ < kNamedOthers + 1) claim.Others.push_back(other);
}

// Adds nothing for zero or less, so callers can pass a plain difference without testing it.
Message& AddMore(Message& text, int more) {
  if (more <= 0) return text;
  static constexpr Cp1251Literal kMore = u8"; и ещё ";
  return AddNumber(text.Text(kMore), more);
}

}  // namespace

// The sort key of a claim, kept beside it in order_. Derive's scan reads kind, start and length
// from there and fetches the claim itself only when two of them meet.
RegisterLedger::Order RegisterLedger::OrderOf(const Claim& claim) {
  return {claim.Kind, claim.Way == ClaimWay::Raw, claim.First, claim.Count};
}

// Enters a script's declared names in the index by folded name. Local names and raw registers are
// not entered.
void RegisterLedger::AddNames(std::size_t script) {
  const std::vector<Claim>& claims = Scripts[script].Claims;
  for (std::size_t c = 0; c < claims.size(); ++c) {
    if (claims[c].Way != ClaimWay::Declared) continue;
    std::string name = FoldedName(claims[c].Name);
    auto found = names_.find(name);
    if (found == names_.end()) found = names_.emplace(std::move(name), std::vector<Entry>()).first;
    std::vector<Entry>& group = found->second;
    const Entry entry{static_cast<int>(script), static_cast<int>(c)};
    // Keeps each group sorted by script and claim, so a script taken out and put back by Replace
    // lands where Join would have put it, and the warnings built from the group come out in the
    // same order.
    group.insert(std::upper_bound(group.begin(), group.end(), entry,
                                  [](const Entry& a, const Entry& b) {
                                    return std::tie(a.Script, a.Claim) < std::tie(b.Script, b.Claim);
                                  }),
                 entry);
    // Tested at exactly 2, the moment a name becomes shared. Both entries may be of one script;
    // Derive skips such pairs.
    if (group.size() == 2) shared_names_.insert(found->first);
  }
}

// Must run while Scripts[script] still holds the old claims, because their names are the way to
// the groups to clean.
void RegisterLedger::RemoveNames(std::size_t script) {
  for (const Claim& claim : Scripts[script].Claims) {
    if (claim.Way != ClaimWay::Declared) continue;
    const auto found = names_.find(FoldedName(claim.Name));
    // Happens when a script declares one folded name twice: the first pass removed both entries
    // and perhaps the group too.
    if (found == names_.end()) continue;
    std::vector<Entry>& group = found->second;
    std::erase_if(group, [&](const Entry& entry) { return entry.Script == static_cast<int>(script); });
    // Before the group goes, since found->first is the key used here and is gone after
    // names_.erase.
    if (group.size() < 2) shared_names_.erase(found->first);
    if (group.empty()) names_.erase(found);
  }
}

RegisterLedger RegisterLedger::Join(std::vector<ScriptClaims> scripts) {
  RegisterLedger ledger;
  ledger.Scripts = std::move(scripts);
  ledger.own_.resize(ledger.Scripts.size());
  std::vector<std::pair<Order, Entry>> sorted;
  std::size_t claims = 0;
  for (const ScriptClaims& script : ledger.Scripts) claims += script.Claims.size();
  sorted.reserve(claims);
  ledger.names_.reserve(claims);
  for (std::size_t s = 0; s < ledger.Scripts.size(); ++s) {
    // Taken before Derive adds anything: the first own_[s] warnings are the script's own, those
    // behind them are Derive's to replace.
    ledger.own_[s] = ledger.Scripts[s].Warnings.size();
    ledger.AddNames(s);
    for (std::size_t c = 0; c < ledger.Scripts[s].Claims.size(); ++c) {
      sorted.push_back({OrderOf(ledger.Scripts[s].Claims[c]), {static_cast<int>(s), static_cast<int>(c)}});
    }
  }
  // Named claims before raw ones of the same register: a scan from each
  // named claim forward then meets every claim that overlaps it and starts
  // no earlier.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return Before(a.first, b.first); });
  ledger.order_.reserve(sorted.size());
  ledger.Claims.reserve(sorted.size());
  for (const auto& [order, entry] : sorted) {
    ledger.order_.push_back(order);
    ledger.Claims.push_back(entry);
  }
  // Each script counts as replaced, so after a join all of them are listed in moved_.
  ledger.Derive(std::vector<bool>(ledger.Scripts.size(), true));
  return ledger;
}

void RegisterLedger::Replace(std::size_t script, ScriptClaims claims) {
  std::vector<std::pair<std::size_t, ScriptClaims>> changed;
  changed.emplace_back(script, std::move(claims));
  Replace(std::move(changed));
}

// Gives the same ledger as a new Join over the updated scripts, but sorts only the changed claims.
// The positions must exist already, as scripts are exchanged here and not added. An empty list
// returns at once and leaves moved_ from the last run as it was.
void RegisterLedger::Replace(std::vector<std::pair<std::size_t, ScriptClaims>> changed) {
  if (changed.empty()) return;
  std::vector<bool> replaced(Scripts.size());
  // The changed scripts' claims in the order of the ledger, merged with
  // everyone else's: the order of a stable sort of all of them, script by
  // script.
  std::vector<std::pair<Order, Entry>> mine;
  for (auto& [script, claims] : changed) {
    // Old names go out before the claims are overwritten, and new ones go in after. If a script is
    // listed twice, the second turn removes the names of the first and the last claims count.
    RemoveNames(script);
    Scripts[script] = std::move(claims);
    own_[script] = Scripts[script].Warnings.size();
    AddNames(script);
    replaced[script] = true;
  }
  // Goes by script number, not by the order of the argument, so that the stable sort leaves equal
  // keys in script order as in Join.
  for (std::size_t script = 0; script < Scripts.size(); ++script) {
    if (!replaced[script]) continue;
    for (std::size_t c = 0; c < Scripts[script].Claims.size(); ++c) {
      mine.push_back({OrderOf(Scripts[script].Claims[c]), {static_cast<int>(script), static_cast<int>(c)}});
    }
  }
  std::stable_sort(mine.begin(), mine.end(), [](const auto& a, const auto& b) { return Before(a.first, b.first); });
  // Sized for the case that nothing is dropped; the tail is cut off after the merge.
  std::vector<Order> order(order_.size() + mine.size());
  std::vector<Entry> entries(order.size());
  std::size_t next = 0;
  std::size_t out = 0;
  const auto take_mine = [&] {
    order[out] = mine[next].first;
    entries[out++] = mine[next++].second;
  };
  for (std::size_t i = 0; i < Claims.size(); ++i) {
    const Entry entry = Claims[i];
    // Entries of a changed script point into a claim list that is gone; the new ones come from
    // mine.
    if (replaced[static_cast<std::size_t>(entry.Script)]) continue;
    // Mine go before an entry of a later register, or of the same register
    // and a later script.
    while (next < mine.size() && (Before(mine[next].first, order_[i]) ||
                                  (!Before(order_[i], mine[next].first) && mine[next].second.Script < entry.Script))) {
      // For equal keys on v5, a changed claim of script 2 goes before a kept one of script 3 but
      // after a kept one of script 1.
      take_mine();
    }
    order[out] = order_[i];
    entries[out++] = entry;
  }
  while (next < mine.size()) take_mine();
  order.resize(out);
  entries.resize(out);
  order_ = std::move(order);
  Claims = std::move(entries);
  Derive(replaced);
}

// Rebuilds what depends on more than one script: the Others lists, the conflict warnings, the
// warnings on shared names, and moved_. Needs Claims, order_, own_ and the name index to be up to
// date. replaced has one flag per script and affects only the comparison at the end.
void RegisterLedger::Derive(const std::vector<bool>& replaced) {
  // What each script was told between scripts, to tell which moved.
  std::vector<std::vector<LedgerWarning>> before(Scripts.size());
  for (std::size_t s = 0; s < Scripts.size(); ++s) {
    std::vector<LedgerWarning>& warnings = Scripts[s].Warnings;
    const auto own = warnings.begin() + static_cast<std::ptrdiff_t>(own_[s]);
    // Replaced scripts count as moved whatever they are told, so their old warnings need not be
    // kept.
    if (!replaced[s]) before[s].assign(std::make_move_iterator(own), std::make_move_iterator(warnings.end()));
    warnings.erase(own, warnings.end());
  }
  // Others holds positions in Claims, which shift with each merge, so the lists are emptied and
  // built again. with_others_ saves a walk over all claims to find those that have any.
  for (const Entry& entry : with_others_) {
    std::vector<Claim>& claims = Scripts[static_cast<std::size_t>(entry.Script)].Claims;
    // The entry dates from the last run, and a replaced script may now have fewer claims.
    if (static_cast<std::size_t>(entry.Claim) >= claims.size()) continue;
    Claim& held = claims[static_cast<std::size_t>(entry.Claim)];
    held.Others.clear();
    held.OthersCount = 0;
  }
  with_others_.clear();

  const auto claim = [&](std::size_t i) -> Claim& {
    const Entry& entry = Claims[i];
    return Scripts[static_cast<std::size_t>(entry.Script)].Claims[static_cast<std::size_t>(entry.Claim)];
  };
  const auto script_of = [&](std::size_t i) { return Claims[i].Script; };
  const auto other = [&](std::size_t at, int also) {
    Claim& held = claim(at);
    // A count of 0 means the claim is met for the first time in this run, so it enters
    // with_others_ once.
    if (held.OthersCount == 0) with_others_.push_back(Claims[at]);
    NoteOther(held, also);
  };

  // Only the claims that meet another are ever noted, by their entry.
  std::map<std::size_t, Conflicts> conflicts;
  for (std::size_t i = 0; i < Claims.size(); ++i) {
    const Order& a = order_[i];
    if (!SharedRegister(a.Kind, a.First)) continue;
    if (a.Raw) {
      // Raw uses of one register in several scripts, once a script: in the
      // table, no warning.
      std::size_t end = i + 1;
      while (end < Claims.size() && order_[end].Kind == a.Kind && order_[end].First == a.First) ++end;
      // Three scripts that use v5 raw give each of the three claims two others. The inner loop
      // stops once a list is full, and the count is raised by the whole group at once.
      if (end - i > 1) {
        for (std::size_t j = i; j < end; ++j) {
          Claim& held = claim(j);
          // The count may already be above 0, from a named claim earlier in the ledger that covers
          // this register.
          if (held.OthersCount == 0) with_others_.push_back(Claims[j]);
          for (std::size_t k = i; k < end && held.Others.size() < std::size_t{kNamedOthers} + 1; ++k) {
            if (k != j) held.Others.push_back(static_cast<int>(k));
          }
          held.OthersCount += static_cast<int>(end - i) - 1;
        }
      }
      // Jumps over the group; the loop's own step then goes to the first claim behind it.
      i = end - 1;
      continue;
    }
    std::string name;
    for (std::size_t j = i + 1; j < Claims.size(); ++j) {
      const Order& b = order_[j];
      // b starts no earlier than a, so the two overlap exactly when b starts before a's end. In
      // the sorted order the first claim past that end finishes the scan.
      if (b.Kind != a.Kind || b.First >= a.First + a.Count) break;
      // Overlaps inside one script are not the ledger's matter; SameFileCollisions deals with the
      // declared ones.
      if (script_of(j) == script_of(i)) continue;
      // Noted on both sides before the names are compared, so a register shared on purpose still
      // shows its other claimants.
      other(i, static_cast<int>(j));
      other(j, static_cast<int>(i));
      // The same name on the same register is a share the author meant.
      if (!b.Raw) {
        // Folded only when a second named claim turns up, as most of the work would otherwise go
        // into claims that meet nobody.
        if (name.empty()) name = FoldedName(claim(i).Name);
        if (FoldedName(claim(j).Name) == name) continue;
      }
      // They meet at b.First, the later start: ARMY[4] on v10 and another script's name on v12 are
      // both told of v12. A raw claim gets no warning of its own, only the named one does.
      Note(conflicts[i], static_cast<int>(j), b.First);
      if (!b.Raw) Note(conflicts[j], static_cast<int>(i), b.First);
    }
  }
  static constexpr Cp1251Literal kAlso = u8" также занят: ";
  for (const auto& [i, noted] : conflicts) {
    Message text;
    for (std::size_t k = 0; k < noted.Named.size(); ++k) {
      if (k > 0) text.Text("; ");
      const auto [other_claim, where] = noted.Named[k];
      text.Text(RegisterText(claim(i).Kind, where)).Text(kAlso);
      const Message other_text = Describe(other_claim);
      // Copied piece by piece, so that a path stays a Path piece and does not turn into plain
      // text.
      for (const Message::Piece& piece : other_text.pieces()) {
        if (piece.Kind == Message::PieceKind::Path) {
          text.Path(piece.Path);
        } else {
          text.Text(piece.Bytes);
        }
      }
    }
    AddMore(text, noted.Count - static_cast<int>(noted.Named.size()));
    const Claim& a = claim(i);
    // The last value is the claim's position in its own script, the same meaning Move has in the
    // collector's warnings.
    LedgerWarning warning{script_of(i), a.File, a.Span, a.Line, a.Column, std::move(text), Claims[i].Claim};
    Scripts[static_cast<std::size_t>(script_of(i))].Warnings.push_back(std::move(warning));
  }

  // One name on different registers in two pairs: a share that is none.
  static constexpr Cp1251Literal kHead = u8"Имя ";
  static constexpr Cp1251Literal kIn = u8" в ";
  static constexpr Cp1251Literal kLine = u8", строка ";
  static constexpr Cp1251Literal kOther = u8" стоит на другом регистре: ";
  const auto at = [&](const Entry& entry) -> const Claim& { return At(entry); };
  // Only names with two or more entries are visited. Each entry is compared with its whole group,
  // so both sides of a mismatch get a warning.
  for (const std::string& name : shared_names_) {
    const std::vector<Entry>& group = names_.find(name)->second;
    for (const Entry& mine : group) {
      const Claim& a = at(mine);
      Message text;
      int count = 0;
      for (const Entry& theirs : group) {
        const Claim& b = at(theirs);
        // Compares kind and first register only; two blocks of one name and start but of different
        // sizes are no mismatch here.
        if (theirs.Script == mine.Script || (b.Kind == a.Kind && b.First == a.First)) continue;
        // One shared register is enough: a name on v5 here and on y3 there is reported, on y3 and
        // y4 it is not.
        if (!SharedRegister(a.Kind, a.First) && !SharedRegister(b.Kind, b.First)) continue;
        // Counts on past the third without adding text, which gives AddMore its number.
        if (count++ >= kNamedOthers) continue;
        if (count > 1) text.Text("; ");
        const ScriptClaims& other_script = Scripts[static_cast<std::size_t>(theirs.Script)];
        text.Text(kHead).Text(b.Name).Text(kIn).Path(other_script.DeclarationsLabel).Text(kLine);
        AddNumber(text, b.Line).Text(kOther).Text(RegisterText(b.Kind, b.First));
      }
      if (count == 0) continue;
      AddMore(text, count - kNamedOthers);
      LedgerWarning warning{mine.Script, a.File, a.Span, a.Line, a.Column, std::move(text)};
      Scripts[static_cast<std::size_t>(mine.Script)].Warnings.push_back(std::move(warning));
    }
  }
  // Lists the scripts whose warnings may differ from before this run: the replaced ones, and those
  // whose warnings between scripts changed.
  moved_.clear();
  for (std::size_t s = 0; s < Scripts.size(); ++s) {
    const std::vector<LedgerWarning>& now = Scripts[s].Warnings;
    const auto own = static_cast<std::ptrdiff_t>(own_[s]);
    // The own warnings of a script that was not replaced are unchanged, so only the part behind
    // own_[s] is compared.
    const bool same = !replaced[s] && std::equal(now.begin() + own, now.end(), before[s].begin(), before[s].end(),
                                                 [](const LedgerWarning& a, const LedgerWarning& b) {
                                                   // The text includes the other claim's line, so a
                                                   // script also counts as moved when an edit elsewhere
                                                   // merely shifts the claim it is told about.
                                                   return a.File == b.File && a.Span == b.Span && a.Line == b.Line &&
                                                          a.Column == b.Column && a.Move == b.Move &&
                                                          a.Text.Bytes() == b.Text.Bytes();
                                                 });
    if (!same) moved_.push_back(s);
  }
}

}  // namespace varnel
