// Properties every fuzz target checks besides "no crash, no undefined
// behaviour, no leak": a failure of one of them aborts like a crash does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "compiler/stage/compile_error.h"
#include "compiler/stage/symbol_table.h"

namespace varnel::fuzz {

inline void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

inline std::int32_t LineCount(std::string_view bytes) {
  std::int32_t lines = 1;
  for (const char c : bytes) lines += c == '\n';
  return lines;
}

// A parse error names a line of the file it was found in: 1 up to the number
// of LF bytes plus one.
inline void CheckLineSuffix(std::string_view message, std::int32_t max_line) {
  const std::string head = LineSuffix(0);
  const std::string_view prefix = std::string_view(head).substr(0, head.size() - 1);  // without the "0"
  const std::size_t at = message.rfind(prefix);
  if (at == std::string_view::npos) return;  // a file error carries no line
  std::string_view digits = message.substr(at + prefix.size());
  Require(!digits.empty() && digits.size() <= 10, "line number present");
  std::int64_t line = 0;
  for (const char c : digits) {
    Require(c >= '0' && c <= '9', "line number is decimal digits at the end");
    line = line * 10 + (c - '0');
  }
  Require(line >= 1 && line <= max_line, "line number within the file");
}

// Every entry of a table is found again under its own name.
inline void CheckTable(const SymbolTable& table) {
  for (std::uint32_t i = 0; i < table.size(); ++i) {
    const SymbolTable::Item& item = table.At(i);
    Require(table.Lookup(table.View(item.Name)) == &item.Value, "table finds its own entries");
  }
}

}  // namespace varnel::fuzz
