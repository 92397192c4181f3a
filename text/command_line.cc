/*
 * Cuts a raw command line into tokens with one cursor. SplitCommandLine owns the cursor and
 * NextToken moves it past one token per call until the line ends. CommandLineArguments filters
 * that list.
 */
#include "text/command_line.h"

namespace varnel {

namespace {

bool IsBlank(unsigned char b) { return b >= 1 && b <= 32; }

// Reads one token from line at i; false when the line has ended.
bool NextToken(std::string_view line, std::size_t& i, std::string& token) {
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && IsBlank(static_cast<unsigned char>(line[i]))) ++i;
    // Looped because blanks and pairs can alternate: `"" "" x` gives just x.
    if (i + 1 < n && line[i] == '"' && line[i + 1] == '"') {
      i += 2;  // an empty quoted token never counts
    } else {
      break;
    }
  }
  token.clear();
  if (i >= n || line[i] == '\0') return false;
  while (i<n&& static_cast<unsigned char>(line[i])> 32) {
    if (line[i] == '"') {
      ++i;
      while (i < n && line[i] != '\0' && line[i] != '"') token += line[i++];
      if (i < n && line[i] == '"') ++i;
    } else {
      token += line[i++];
    }
  }
  // True even for an empty token: a lone `"` at the end gets here with nothing collected.
  return true;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
  std::vector<std::string> tokens;
  std::size_t i = 0;
  std::string token;
  while (NextToken(line, i, token)) tokens.push_back(token);
  return tokens;
}

std::vector<std::string> CommandLineArguments(std::string_view line) {
  std::vector<std::string> tokens = SplitCommandLine(line);
  std::vector<std::string> arguments;
  // Starting at 1 skips the program's name and also copes with a line without tokens.
  for (std::size_t k = 1; k < tokens.size() && !tokens[k].empty(); ++k) arguments.push_back(tokens[k]);
  return arguments;
}

}  // namespace varnel
