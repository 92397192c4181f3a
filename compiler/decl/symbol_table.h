// Names in declaration order, found through a hash index keyed by the folded
// name, so Add and Lookup cost the same with ten names or a million.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/decl/text_ops.h"

namespace varnel {

// Hash of the folded name; names that fold alike hash alike.
std::uint64_t FoldedHash(std::string_view name);
// Whether two names are the same name: equal under the fixed case fold.
bool SameName(std::string_view a, std::string_view b);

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
