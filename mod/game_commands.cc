/*
 * Traces places in a mod's built output, as the game reports them, back to the scripts they came
 * from, and puts claimed names beside registers in text. WherePlace answers for one place through
 * FindWhere, while NameDump rewrites a text file line by line. Both let PairNamed pick the one
 * pair whose output has the reported script name, then ask PlaceInPair for the source place,
 * sharing one GameOutputs per call. RegisterNames indexes the ledger's claims by register, and
 * AppendNamed uses that index to weave the names into a line.
 */
#include "mod/game_commands.h"

#include <map>
#include <utility>

#include "mod/game_outputs.h"
#include "mod/mod_check.h"
#include "text/cp1251.h"

namespace varnel {

namespace {

// Plain range checks ignore the locale and cope with bytes above 127, which are negative where
// char is signed.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLowerOrDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z'); }
bool IsLetterOrDigit(char c) { return IsLowerOrDigit(c) || (c >= 'A' && c <= 'Z'); }

// The last part of a path: "quest.txt".
std::string FileName(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// Pieces are added again by their kind, because a path flattened into text would no longer be
// marked as a path.
void AppendMessage(Message& to, const Message& from) {
  for (const Message::Piece& piece : from.pieces()) {
    if (piece.Kind == Message::PieceKind::Path) {
      to.Path(piece.Path);
    } else {
      to.Text(piece.Bytes);
    }
  }
}

std::string PlaceText(std::int32_t line, std::int32_t column) {
  return ":" + std::to_string(line) + ":" + std::to_string(column);
}

// The script place of a game place in the pair's output, as one message:
// "src/quest.erm:97:3", or why there is none.
struct Placed {
  // While this is false, Text holds the reason, ready to show, and not a place.
  bool Found = false;
  Message Text;
  std::int32_t Line = 0;
};

Placed PlaceInPair(GameOutputs& outputs, std::size_t pair, GamePlace place) {
  const MappedOutput& mapped = outputs.Mapped(pair);
  Placed placed;
  // Without a map only the stored refusal can be given; everything below dereferences Map.
  if (!mapped.Map) {
    placed.Text.Path(mapped.OutputLabel).Text(": ").Text(mapped.Refusal);
    return placed;
  }
  if (const std::optional<ScriptPlace> at = mapped.Map->ScriptPlaceOf(place)) {
    placed.Found = true;
    placed.Line = at->Line;
    placed.Text.Path(mapped.ScriptLabel).Text(PlaceText(at->Line, at->Column));
    return placed;
  }
  static constexpr Cp1251Literal kNoLine = u8": нет строки ";
  static constexpr Cp1251Literal kLines = u8", строк в файле: ";
  static constexpr Cp1251Literal kNoPos = u8": в строке ";
  static constexpr Cp1251Literal kPos = u8" нет позиции ";
  static constexpr Cp1251Literal kBytes = u8", байт в ней: ";
  placed.Text.Path(mapped.OutputLabel);
  const std::int32_t lines = mapped.Map->OutputLineCount();
  // The line is tested first, so the bytes are counted only for a line within the output.
  if (place.Line > lines) {
    placed.Text.Text(kNoLine).Text(std::to_string(place.Line)).Text(kLines).Text(std::to_string(lines));
    return placed;
  }
  // The line's bytes, its LF included: the last pos that is one.
  std::int32_t bytes = 0;
  while (mapped.Map->OutputOffset({place.Line, bytes + 1})) ++bytes;
  // Positions count from 1, so bytes ends as the last valid one: for "abc" and its LF, 1 to 4 have
  // an offset, 5 has none, and bytes is 4.
  placed.Text.Text(kNoPos).Text(std::to_string(place.Line)).Text(kPos).Text(std::to_string(place.Pos));
  placed.Text.Text(kBytes).Text(std::to_string(bytes));
  return placed;
}

// The one pair whose output the game names script, or the message why not.
std::optional<std::size_t> PairNamed(GameOutputs& outputs, const std::string& script, Message& why) {
  // why is written only when no pair is returned, so FindWhere can pass its answer's text straight
  // in.
  const std::vector<std::size_t> pairs = outputs.Named(script);
  if (pairs.size() == 1) return pairs.front();
  if (pairs.empty()) {
    static constexpr Cp1251Literal kHead = u8"Ни одна пара не собирается в ";
    why.Text(kHead).Path(script);
    return std::nullopt;
  }
  static constexpr Cp1251Literal kHead = u8" собирается из нескольких пар: ";
  static constexpr Cp1251Literal kTail = u8"; назовите папку одной из них";
  why.Path(script).Text(kHead);
  for (std::size_t i = 0; i < pairs.size(); ++i) why.Text(i == 0 ? "" : ", ").Path(outputs.OutputLabel(pairs[i]));
  why.Text(kTail);
  return std::nullopt;
}

// What names claim each shared register: the claims of the ledger by
// register, with the index into a block.
class RegisterNames {
 public:
  // Only a reference to the ledger is kept, so the ledger must outlive this object.
  explicit RegisterNames(const RegisterLedger& ledger) : ledger_(ledger) {
    for (std::size_t i = 0; i < ledger.Claims.size(); ++i) {
      const Claim& claim = ledger.At(static_cast<int>(i));
      if (claim.Way == ClaimWay::Raw || claim.Name.empty()) continue;
      // A block names each of its registers; a huge one only its first.
      const std::int64_t count = claim.Count <= kLongestBlock ? claim.Count : 1;
      // A block of 3 from v100 is entered under v100, v101 and v102 with n as 0, 1 and 2; Append
      // later prints n as the index in brackets.
      for (std::int64_t n = 0; n < count; ++n) {
        if (SharedRegister(claim.Kind, claim.First + n)) named_[{claim.Kind, claim.First + n}].push_back({i, n});
      }
    }
  }

  // " (GOLD, quest.txt)", nothing for a register no name claims.
  void Append(Message& line, unsigned char kind, std::int64_t number) const {
    const auto found = named_.find({kind, number});
    if (found == named_.end()) return;
    line.Text(" (");
    // A register claimed more than once shows each claim in ledger order, as in " (GOLD,
    // quest.txt; SUM[2], other.erm)".
    for (std::size_t k = 0; k < found->second.size(); ++k) {
      const auto [index, offset] = found->second[k];
      const RegisterLedger::Entry& entry = ledger_.Claims[index];
      const Claim& claim = ledger_.At(entry);
      const ScriptClaims& script = ledger_.Scripts[static_cast<std::size_t>(entry.Script)];
      if (k > 0) line.Text("; ");
      line.Text(claim.Name);
      if (claim.Block) line.Text("[" + std::to_string(offset) + "]");
      line.Text(", ").Path(
          FileName(claim.File == PairFile::Declarations ? script.DeclarationsLabel : script.ScriptLabel));
    }
    line.Text(")");
  }

 private:
  // Bounds the size of the map: a block of 100000 registers is entered whole, one of 100001 only
  // by its first.
  static constexpr std::int64_t kLongestBlock = 100000;
  const RegisterLedger& ledger_;
  // From kind and number to the claims on that register, each as its index in the ledger's Claims
  // and the offset into its block.
  std::map<std::pair<unsigned char, std::int64_t>, std::vector<std::pair<std::size_t, std::int64_t>>> named_;
};

// text with each register a name claims followed by its names.
void AppendNamed(Message& line, std::string_view text, const RegisterNames& names) {
  // Everything before copied is already in line; skipped candidates stay behind it and go out with
  // the next piece or the tail.
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char kind = text[i];
    if (kind != 'v' && kind != 'w' && kind != 'z') continue;
    // A capital may stand directly before a register, so v100 is found in "VRv100", while the v in
    // "xv100" is part of a word.
    if (i > 0 && IsLowerOrDigit(text[i - 1])) continue;
    std::size_t end = i + 1;
    const bool negative = end < text.size() && text[end] == '-';
    if (negative) ++end;
    const std::size_t digits = end;
    while (end < text.size() && IsDigit(text[end]) && end - digits < 10) ++end;
    // At most ten digits are taken, which std::stoll holds easily; an eleventh digit, or a letter
    // as in "v12a", rejects the whole candidate.
    if (end == digits || (end < text.size() && IsLetterOrDigit(text[end]))) continue;
    const std::int64_t number = (negative ? -1 : 1) * std::stoll(std::string(text.substr(digits, end - digits)));
    line.Text(text.substr(copied, end - copied));
    names.Append(line, static_cast<unsigned char>(kind), number);
    copied = end;
    // The loop's own increment then moves on to the first character after the number.
    i = end - 1;
  }
  line.Text(text.substr(copied));
}

// "... in <script> on line <N> at pos <P>": the script, the place and where
// the text of P ends.
struct Tracked {
  std::string Script;
  GamePlace Place;
  std::size_t End = 0;
};

// The "Location: <script>:<line>:<pos>" line of a record of the game's log.
std::optional<Tracked> ReadLocationLine(std::string_view line) {
  static constexpr std::string_view kLocation = "Location:";
  const std::size_t at = line.find(kLocation);
  // Only spaces may come before the word, so a mention of it in mid-sentence doesn't count.
  if (at == std::string_view::npos || line.substr(0, at).find_first_not_of(' ') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<GameLocation> location = ReadGameLocation(line);
  if (!location) return std::nullopt;
  return Tracked{location->Script, location->Place, line.size()};
}

std::optional<Tracked> ReadTracked(std::string_view line) {
  static constexpr std::string_view kOnLine = " on line ";
  static constexpr std::string_view kAtPos = " at pos ";
  static constexpr std::string_view kIn = " in ";
  const std::size_t on = line.find(kOnLine);
  if (on == std::string_view::npos) return std::nullopt;
  // Searching backwards from " on line " finds the nearest " in ", so an earlier one in the
  // message isn't taken for the start of the script name.
  const std::size_t in = line.rfind(kIn, on);
  if (in == std::string_view::npos) return std::nullopt;
  // Moves at past the digits and gives 0 when there are none, which the callers refuse along with
  // a real 0. Nine digits at most keep the value within 32 bits.
  const auto number = [&](std::size_t& at) -> std::int32_t {
    std::int32_t value = 0;
    const std::size_t from = at;
    while (at < line.size() && IsDigit(line[at]) && at - from < 9) value = value * 10 + (line[at++] - '0');
    return at == from ? 0 : value;
  };
  std::size_t at = on + kOnLine.size();
  const std::int32_t n = number(at);
  if (n < 1 || line.substr(at, kAtPos.size()) != kAtPos) return std::nullopt;
  at += kAtPos.size();
  const std::int32_t p = number(at);
  if (p < 1) return std::nullopt;
  return Tracked{std::string(line.substr(in + kIn.size(), on - in - kIn.size())), {n, p}, at};
}

}  // namespace

Message WithRegisterNames(std::string_view line, const RegisterLedger& ledger) {
  Message named;
  // The index is built anew on each call; for many lines, build one RegisterNames and reuse it, as
  // NameDump does.
  AppendNamed(named, line, RegisterNames(ledger));
  return named;
}

WhereAnswer FindWhere(const std::string& place, const ModScripts& mod, Platform& system) {
  WhereAnswer answer;
  const std::optional<GameLocation> location = ReadGameLocation(place);
  if (!location) {
    static constexpr Cp1251Literal kHead = u8"Varnel_Mod: место не понято: ";
    static constexpr Cp1251Literal kTail = u8". Нужно так, как его называет игра: quest.erm:120:7";
    // Status 2 means the place couldn't be read, 1 that it was read but leads to no script place.
    answer.Status = 2;
    answer.Text.Text(kHead).Path(place).Text(kTail);
    return answer;
  }
  GameOutputs outputs(mod, system);
  const std::optional<std::size_t> pair = PairNamed(outputs, location->Script, answer.Text);
  if (!pair) {
    answer.Status = 1;
    return answer;
  }
  Placed placed = PlaceInPair(outputs, *pair, location->Place);
  answer.Text = std::move(placed.Text);
  if (!placed.Found) {
    answer.Status = 1;
    return answer;
  }
  const MappedOutput& mapped = outputs.Mapped(*pair);
  answer.Script = mapped.ScriptLabel;
  answer.ScriptText = mapped.Script;
  // The same lookup succeeded inside PlaceInPair, as Found shows, so the result can be
  // dereferenced.
  answer.Place = *mapped.Map->ScriptPlaceOf(location->Place);
  return answer;
}

int WherePlace(const std::string& place, const ModScripts& mod, Platform& system, ToolConsole& console) {
  WhereAnswer answer = FindWhere(place, mod, system);
  if (answer.Status != 0) {
    console.Line(ConsoleStream::Errors, answer.Text);
    return answer.Status;
  }
  // On success the text is already the script place, so the output reads "src/quest.erm:97:3: "
  // and then that source line.
  answer.Text.Text(": ").Text(LineOf(answer.ScriptText, answer.Place.Line));
  console.Line(ConsoleStream::Output, answer.Text);
  return 0;
}

int NameDump(const std::string& file, const ModScripts& mod, Platform& system, ToolConsole& console) {
  LoadedFile loaded;
  const LoadStatus status = system.LoadFile(NativePath::FromUtf8(file), loaded);
  // An empty file isn't an error: the loop below doesn't run and the result is 0.
  if (status != LoadStatus::Ok && status != LoadStatus::Empty) {
    static constexpr Cp1251Literal kHead = u8"Не удалось прочитать файл ";
    console.Line(ConsoleStream::Errors, Message(kHead).Path(file));
    return 2;
  }
  const std::string_view text =
      status == LoadStatus::Ok ? std::string_view(loaded.Data.get(), static_cast<std::size_t>(loaded.Size)) : "";
  const ModCheck check = CheckMod(mod, system);
  // names refers into check, and text into loaded, so both must stay alive until the loop ends.
  const RegisterNames names(check.Ledger);
  GameOutputs outputs(mod, system);
  std::map<std::string, std::optional<std::size_t>> pairs;  // by the game's name of the script
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its LF; start then passes the size and ends the loop. A final LF adds
    // no extra empty line.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Message shown;
    std::optional<Tracked> tracked = ReadTracked(line);
    if (!tracked) tracked = ReadLocationLine(line);
    if (!tracked) {
      AppendNamed(shown, line, names);
      console.Line(ConsoleStream::Output, shown);
      continue;
    }
    AppendNamed(shown, line.substr(0, tracked->End), names);
    // The game's names are Windows-1251, the mod's paths UTF-8.
    const std::string script = Cp1251ToUtf8(tracked->Script);
    auto found = pairs.find(script);
    if (found == pairs.end()) {
      // The reason is dropped and the failure remembered as nullopt, so lines naming an unknown or
      // ambiguous script go out without a place.
      Message unused;
      found = pairs.emplace(script, PairNamed(outputs, script, unused)).first;
    }
    if (found->second) {
      shown.Text(" (");
      // Found isn't checked: when the pair is known but the place isn't, the reason appears in the
      // brackets.
      AppendMessage(shown, PlaceInPair(outputs, *found->second, tracked->Place).Text);
      shown.Text(")");
    }
    // The rest of the line follows the inserted place, with its registers named too; for a
    // "Location:" line it is empty.
    AppendNamed(shown, line.substr(tracked->End), names);
    console.Line(ConsoleStream::Output, shown);
  }
  return 0;
}

}  // namespace varnel
