/*
 * Finds registers written directly in a script's commands, leaving out remarks, strings and given
 * spans. OwnConstructs supplies those spans from an analysis; FindRawRegisters walks the gaps
 * between them and hands each to Scan, which calls ReadRegister at every kind letter. One
 * ScanState runs through all gaps, because a command or a string can go on behind a skipped span.
 */
#include "mod/raw_registers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace varnel {

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLowerOrDigit(unsigned char c) { return (c >= 'a' && c <= 'z') || IsDigit(c); }
// A kind added here must be added to kStops as well, or Scan passes over its letter.
bool IsKind(unsigned char c) { return c == 'v' || c == 'w' || c == 'z' || c == 'y' || c == 'x' || c == 'e'; }
bool IsCommandMark(unsigned char c) { return c == '!' || c == '?' || c == '#' || c == '$'; }

// The register whose letter is at i, or false; its end in end.
bool ReadRegister(std::string_view text, std::size_t i, RawRegister& found, std::size_t& end) {
  const auto kind = static_cast<unsigned char>(text[i]);
  // A lower-case letter or digit in front makes the letter part of a longer word, as the x in
  // "max1"; a capital does not, so "VRv100" yields v100.
  if (!IsKind(kind) || (i > 0 && IsLowerOrDigit(static_cast<unsigned char>(text[i - 1])))) return false;
  std::size_t at = i + 1;
  const bool negative = (kind == 'z' || kind == 'y') && at < text.size() && text[at] == '-';
  if (negative) ++at;
  const std::size_t digits = at;
  std::int64_t number = 0;
  while (at < text.size() && IsDigit(static_cast<unsigned char>(text[at]))) {
    number = number * 10 + (text[at] - '0');
    // Checked after every digit, so the 64-bit number cannot overflow; v2147483648 is no register.
    if (number > INT32_MAX) return false;
    ++at;
  }
  if (at == digits) return false;
  found.Kind = kind;
  found.Number = static_cast<std::int32_t>(negative ? -number : number);
  found.Span = {static_cast<std::int32_t>(i), static_cast<std::int32_t>(at)};
  end = at;
  return true;
}

// The bytes a command's scan stops at: a string's start, the command's end
// and the kind letters; every other byte is passed over with one look.
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> stops{};
  for (const char c : {'^', ';', 'v', 'w', 'z', 'y', 'x', 'e'}) stops[static_cast<unsigned char>(c)] = true;
  return stops;
}();

// The scan's place between two stretches it steps over.
struct ScanState {
  bool InCommand = false;
  bool InString = false;
};

// Scans script[begin, end), a stretch with nothing to step over.
void Scan(std::string_view script, std::size_t begin, std::size_t end, ScanState& state,
          std::vector<RawRegister>& found) {
  std::size_t i = begin;
  while (i < end) {
    if (!state.InCommand) {
      const void* mark = std::memchr(script.data() + i, '!', end - i);
      if (mark == nullptr) return;
      i = static_cast<std::size_t>(static_cast<const char*>(mark) - script.data());
      // Looks into the whole script, not just up to end, so i may step past end, which simply ends
      // the loop.
      if (i + 1 < script.size() && IsCommandMark(static_cast<unsigned char>(script[i + 1]))) {
        state.InCommand = true;
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    // A ; inside a string does not end the command; only the closing ^ leads back to the search
    // for registers.
    if (state.InString) {
      const void* close = std::memchr(script.data() + i, '^', end - i);
      if (close == nullptr) return;
      i = static_cast<std::size_t>(static_cast<const char*>(close) - script.data()) + 1;
      state.InString = false;
      continue;
    }
    const char* const data = script.data();
    while (i < end && !kStops[static_cast<unsigned char>(data[i])]) ++i;
    if (i == end) return;
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '^') {
      state.InString = true;
    } else if (c == ';') {
      state.InCommand = false;
    } else if (IsKind(c)) {
      RawRegister reg;
      std::size_t after = 0;
      if (ReadRegister(script, i, reg, after)) {
        found.push_back(reg);
        i = after;
        continue;
      }
    }
    // Steps over the stop byte, including a kind letter that begins no register.
    ++i;
  }
}

}  // namespace

// The spans must be sorted by Begin. In "!!VR$GOLD$:S1; !!VRv100:S0;" with [4, 10) skipped, the
// first stretch opens the command, the second closes it at the ; and finds v100 at [19, 23).
std::vector<RawRegister> FindRawRegisters(std::string_view script, const std::vector<ByteSpan>& skip) {
  std::vector<RawRegister> found;
  ScanState state;
  std::size_t at = 0;
  for (const ByteSpan& span : skip) {
    const auto begin = static_cast<std::size_t>(span.Begin);
    if (begin > at) Scan(script, at, std::min(begin, script.size()), state, found);
    // The larger end is kept, so a span nested in an earlier one does not move the scan back.
    at = std::max(at, static_cast<std::size_t>(span.End));
  }
  if (at < script.size()) Scan(script, at, script.size(), state, found);
  return found;
}

std::vector<ByteSpan> OwnConstructs(const PairAnalysis& analysis) {
  // Both lists are in the order of the script already.
  std::vector<ByteSpan> references;
  std::vector<ByteSpan> locals;
  references.reserve(analysis.References.size());
  for (const Reference& reference : analysis.References) references.push_back(reference.Whole);
  for (const Declaration& declaration : analysis.Declarations) {
    // Declarations of the other file have offsets into another text and would hide the wrong bytes
    // here.
    if (declaration.File == PairFile::Script) locals.push_back(declaration.Whole);
  }
  std::vector<ByteSpan> skip;
  skip.reserve(references.size() + locals.size());
  // Merged into one list by Begin, the order FindRawRegisters needs.
  std::merge(references.begin(), references.end(), locals.begin(), locals.end(), std::back_inserter(skip),
             [](ByteSpan a, ByteSpan b) { return a.Begin < b.Begin; });
  return skip;
}

}  // namespace varnel
