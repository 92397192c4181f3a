// A generated mod of many pairs, the same bytes for the same seed: each pair
// a corpus pair whose variables sit in registers of their own, with the
// collisions real mods have (a neighbour's register under another name, a
// name shared on purpose and one shared by mistake, raw scratch registers,
// a raw write into another pair's variable, blocks and indexes past them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varnel::bench {

struct ModPair {
  std::string Name;  // "pair0001"
  std::string Declarations;
  std::string Script;
};

struct ModOptions {
  std::uint64_t Seed = 1;
  std::size_t Pairs = 300;
  std::size_t ScriptBytes = 100 << 10;
  std::size_t Declarations = 40;
};

std::vector<ModPair> MakeMod(const ModOptions& options);

}  // namespace varnel::bench
