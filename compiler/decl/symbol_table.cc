/*
 * Hashes and compares names byte by byte through FoldByte, so two spellings that fold to the same
 * bytes get the same hash and count as the same name.
 */
#include "compiler/decl/symbol_table.h"

namespace varnel {

std::uint64_t FoldedHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : name) {
    hash ^= FoldByte(static_cast<unsigned char>(c));
    hash *= 1099511628211ull;
  }
  return hash ^ (hash >> 29);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldByte(static_cast<unsigned char>(a[i])) != FoldByte(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace varnel
