#include "mod/raw_registers.h"

namespace varnel {

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLowerOrDigit(unsigned char c) { return (c >= 'a' && c <= 'z') || IsDigit(c); }
bool IsKind(unsigned char c) { return c == 'v' || c == 'w' || c == 'z' || c == 'y' || c == 'x' || c == 'e'; }
bool IsCommandMark(unsigned char c) { return c == '!' || c == '?' || c == '#' || c == '$'; }

// The register whose letter is at i, or false; its end in end.
bool ReadRegister(std::string_view text, std::size_t i, RawRegister& found, std::size_t& end) {
  const auto kind = static_cast<unsigned char>(text[i]);
  if (!IsKind(kind) || (i > 0 && IsLowerOrDigit(static_cast<unsigned char>(text[i - 1])))) return false;
  std::size_t at = i + 1;
  const bool negative = (kind == 'z' || kind == 'y') && at < text.size() && text[at] == '-';
  if (negative) ++at;
  const std::size_t digits = at;
  std::int64_t number = 0;
  while (at < text.size() && IsDigit(static_cast<unsigned char>(text[at]))) {
    number = number * 10 + (text[at] - '0');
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

}  // namespace

std::vector<RawRegister> FindRawRegisters(std::string_view script, const std::vector<ByteSpan>& skip) {
  std::vector<RawRegister> found;
  bool in_command = false;
  bool in_string = false;
  std::size_t next_skip = 0;
  std::size_t i = 0;
  while (i < script.size()) {
    while (next_skip < skip.size() && static_cast<std::size_t>(skip[next_skip].End) <= i) ++next_skip;
    if (next_skip < skip.size() && static_cast<std::size_t>(skip[next_skip].Begin) <= i) {
      i = static_cast<std::size_t>(skip[next_skip].End);
      continue;
    }
    const auto c = static_cast<unsigned char>(script[i]);
    if (!in_command) {
      if (c == '!' && i + 1 < script.size() && IsCommandMark(static_cast<unsigned char>(script[i + 1]))) {
        in_command = true;
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    if (c == '^') {
      in_string = !in_string;
    } else if (!in_string && c == ';') {
      in_command = false;
    } else if (!in_string) {
      RawRegister reg;
      std::size_t end = 0;
      if (ReadRegister(script, i, reg, end)) {
        found.push_back(reg);
        i = end;
        continue;
      }
    }
    ++i;
  }
  return found;
}

}  // namespace varnel
