// Names in declaration order, found through a hash index keyed by the folded
// name, so Add and Lookup cost the same with ten names or a million.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/decl/text_ops.h"

namespace varnel {

// Hash of the folded name; names that fold alike hash alike. Eight bytes at
// a time, as every reference in a script hashes its name.
inline std::uint64_t FoldedHash(std::string_view name) {
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  const std::size_t n = name.size();
  std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ n;
  const auto mix = [&hash](const unsigned char* bytes, std::size_t count) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, count);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    if ((word & (kOnes * 0x80)) == 0) {
      // Only ASCII: a-z to A-Z in all eight bytes at once, as FoldByte does.
      const std::uint64_t lower = (word + kOnes * (0x80 - 'a')) & ~(word + kOnes * (0x80 - 'z' - 1)) & (kOnes * 0x80);
      word -= lower >> 2;
    } else {
      word = 0;
      for (std::size_t i = 0; i < count; ++i) word |= std::uint64_t{FoldByte(bytes[i])} << (8 * i);
    }
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 31;
  };
  if (n < 8) {
    mix(p, n);
  } else {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) mix(p + i, 8);
    if (i != n) mix(p + n - 8, 8);  // the last eight bytes, overlapping
  }
  hash *= 0x94D049BB133111EBull;
  return hash ^ (hash >> 29);
}

// Whether two names are the same name: equal under the fixed case fold.
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // the usual case: the same spelling
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldByte(static_cast<unsigned char>(a[i])) != FoldByte(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

template <typename Entry>
class SymbolTable {
 public:
  struct Item {
    std::string Name;
    Entry Value;
  };

  // The entry of the name, or nullptr. No allocation.
  const Entry* Lookup(std::string_view name) const {
    if (items_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = FoldedHash(name) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t index = slots_[slot];
      if (index == kEmpty) return nullptr;
      if (SameName(items_[index].Name, name)) return &items_[index].Value;
    }
  }

  // Appends a name the table does not hold yet; callers check first.
  void Add(std::string name, Entry value) {
    if ((items_.size() + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = FoldedHash(name) & mask;
    while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(items_.size());
    items_.push_back({std::move(name), std::move(value)});
  }

  // Empties the table in time proportional to what it holds.
  void Clear() {
    const std::size_t mask = slots_.size() - 1;
    for (const Item& item : items_) {
      for (std::size_t slot = FoldedHash(item.Name) & mask;; slot = (slot + 1) & mask) {
        if (slots_[slot] == kEmpty) break;
        slots_[slot] = kEmpty;
      }
    }
    items_.clear();
  }

  std::size_t size() const { return items_.size(); }
  const std::vector<Item>& items() const { return items_; }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

  void Grow() {
    slots_.assign(slots_.empty() ? 16 : slots_.size() * 2, kEmpty);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
      std::size_t slot = FoldedHash(items_[i].Name) & mask;
      while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
      slots_[slot] = i;
    }
  }

  std::vector<Item> items_;
  std::vector<std::uint32_t> slots_;  // open addressing, linear probing
};

}  // namespace varnel
