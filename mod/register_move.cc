#include "mod/register_move.h"

#include "text/cp1251.h"

namespace varnel {

namespace {

bool Blank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The value of the declaration whose name ends at name_end: trimmed, up to
// the line end or ";" ("\r" ends it in the declaration file, "\n" in the
// script).
std::optional<ByteSpan> ValueSpan(std::string_view text, std::int32_t name_end, PairFile file) {
  const std::size_t equals = text.find('=', static_cast<std::size_t>(name_end));
  if (equals == std::string_view::npos) return std::nullopt;
  std::size_t begin = equals + 1;
  std::size_t end = text.find_first_of(file == PairFile::Declarations ? "\r;" : "\n;", begin);
  if (end == std::string_view::npos) end = text.size();
  while (begin < end && Blank(text[begin])) ++begin;
  while (end > begin && Blank(text[end - 1])) --end;
  if (begin == end) return std::nullopt;
  return ByteSpan{static_cast<std::int32_t>(begin), static_cast<std::int32_t>(end)};
}

}  // namespace

std::optional<RegisterMove> MoveToFreeRegister(const RegisterLedger& ledger, int script, const LedgerWarning& warning,
                                               std::string_view declarations, std::string_view script_text,
                                               bool russian) {
  if (warning.Move < 0) return std::nullopt;
  const ScriptClaims& claims = ledger.Scripts[static_cast<std::size_t>(script)];
  const Claim& claim = claims.Claims[static_cast<std::size_t>(warning.Move)];
  const std::string_view text = claim.File == PairFile::Declarations ? declarations : script_text;
  const std::optional<ByteSpan> value = ValueSpan(text, claim.Span.End, claim.File);
  if (!value) return std::nullopt;
  RegisterMove move;
  move.Claim = warning.Move;
  // Past its own place: a register of a trigger is free when its script
  // holds it nowhere else.
  move.To = ledger.FreeRun(claim.Kind, claim.First, claim.Count, SharedRegister(claim.Kind, claim.First) ? -1 : script);
  move.Edit = {claim.File, *value, RegisterText(claim.Kind, move.To)};
  Claim moved = claim;
  moved.First = move.To;
  const std::string name = claim.Block ? claim.Name + "[" + std::to_string(claim.Count) + "]" : claim.Name;
  static constexpr Cp1251Literal kMove = u8"Перенести ";
  static constexpr Cp1251Literal kOne = u8" на свободный регистр ";
  static constexpr Cp1251Literal kMany = u8" на свободные регистры ";
  if (russian) {
    move.Title = std::string(kMove.view()) + name + std::string(claim.Count > 1 ? kMany.view() : kOne.view());
  } else {
    move.Title = "Move " + name + (claim.Count > 1 ? " to the free registers " : " to the free register ");
  }
  move.Title += ClaimedRegisters(moved);
  return move;
}

}  // namespace varnel
