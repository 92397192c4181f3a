#include "text/command_line.h"

#include <type_traits>

namespace varnel {

namespace {

// The rule looks at code values only, so bytes and UTF-16 units split alike:
// a unit above 32 is part of a token whatever character it belongs to.
template <class Unit>
bool IsBlank(Unit unit) {
  return unit >= 1 && unit <= 32;
}

template <class Unit>
bool IsTokenUnit(Unit unit) {
  return static_cast<std::make_unsigned_t<Unit>>(unit) > 32;
}

// Reads one token from line at i; false when the line has ended.
template <class Unit>
bool NextToken(std::basic_string_view<Unit> line, std::size_t& i, std::basic_string<Unit>& token) {
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && IsBlank(static_cast<std::make_unsigned_t<Unit>>(line[i]))) ++i;
    if (i + 1 < n && line[i] == '"' && line[i + 1] == '"') {
      i += 2;  // an empty quoted token never counts
    } else {
      break;
    }
  }
  token.clear();
  if (i >= n || line[i] == '\0') return false;
  while (i < n && IsTokenUnit(line[i])) {
    if (line[i] == '"') {
      ++i;
      while (i < n && line[i] != '\0' && line[i] != '"') token += line[i++];
      if (i < n && line[i] == '"') ++i;
    } else {
      token += line[i++];
    }
  }
  return true;
}

template <class Unit>
std::vector<std::basic_string<Unit>> Split(std::basic_string_view<Unit> line) {
  if (const std::size_t nul = line.find(Unit{0}); nul != std::basic_string_view<Unit>::npos) {
    line = line.substr(0, nul);
  }
  std::vector<std::basic_string<Unit>> tokens;
  std::size_t i = 0;
  std::basic_string<Unit> token;
  while (NextToken(line, i, token)) tokens.push_back(token);
  return tokens;
}

template <class Unit>
std::vector<std::basic_string<Unit>> Arguments(std::basic_string_view<Unit> line) {
  std::vector<std::basic_string<Unit>> tokens = Split(line);
  std::vector<std::basic_string<Unit>> arguments;
  for (std::size_t k = 1; k < tokens.size() && !tokens[k].empty(); ++k) arguments.push_back(tokens[k]);
  return arguments;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) { return Split(line); }
std::vector<std::wstring> SplitCommandLine(std::wstring_view line) { return Split(line); }
std::vector<std::string> CommandLineArguments(std::string_view line) { return Arguments(line); }
std::vector<std::wstring> CommandLineArguments(std::wstring_view line) { return Arguments(line); }

}  // namespace varnel
