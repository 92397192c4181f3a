// Names in declaration order, found through a hash index keyed by the folded
// name, so Add and Lookup cost the same with ten names or a million. Names
// and entries are spans of the loaded file they were declared in, so an
// entry costs sixteen bytes and no allocation of its own; a text that had to
// change on the way in (a constant that loses its CRs) is kept in the
// table's own store.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/scan/text_ops.h"

namespace varnel {

// Hash of the folded name; names that fold alike hash alike. Eight bytes at
// a time, as every reference in a script hashes its name.
[[gnu::always_inline]] inline std::uint64_t FoldedHash(std::string_view name) {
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

// Whether n bytes at a and b are equal; names are short, so mostly two
// overlapping word compares instead of a call.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
  const auto word = [](const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  if (n >= 8 && n <= 16) return word(a) == word(b) && word(a + n - 8) == word(b + n - 8);
  return std::memcmp(a, b, n) == 0;
}

// Whether two names are the same name: equal under the fixed case fold.
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (SameBytes(a.data(), b.data(), a.size())) return true;  // the usual case: the same spelling
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldByte(static_cast<unsigned char>(a[i])) != FoldByte(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Bytes of the table's source, or of its own store when Offset has kStored.
struct TextSpan {
  static constexpr std::uint32_t kStored = 0x80000000u;
  std::uint32_t Offset = 0;
  std::uint32_t Size = 0;
};

class SymbolTable {
 public:
  struct Item {
    TextSpan Name;
    TextSpan Value;
  };

  // The loaded file whose bytes the spans count from. Sizes are below 2 GiB.
  void SetSource(const char* source) { source_ = source; }

  // The span of text, which lies in the source.
  TextSpan SpanOf(std::string_view text) const {
    return {static_cast<std::uint32_t>(text.data() - source_), static_cast<std::uint32_t>(text.size())};
  }
  // Keeps a copy of text in the table's own store.
  TextSpan Store(std::string_view text) {
    const TextSpan span{static_cast<std::uint32_t>(stored_.size()) | TextSpan::kStored,
                        static_cast<std::uint32_t>(text.size())};
    stored_.append(text);
    return span;
  }
  std::string_view View(TextSpan span) const {
    if ((span.Offset & TextSpan::kStored) != 0) return {stored_.data() + (span.Offset & ~TextSpan::kStored), span.Size};
    return {source_ + span.Offset, span.Size};
  }

  // The entry of the name, or nullptr. No allocation.
  const TextSpan* Lookup(std::string_view name) const {
    if (size_ == 0) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = FoldedHash(name) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t index = slots_[slot];
      if (index == kEmpty) return nullptr;
      const Item& item = At(index);
      if (SameName(View(item.Name), name)) return &item.Value;
    }
  }

  // Appends a name the table does not hold yet; callers check first.
  void Add(TextSpan name, TextSpan value) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = FoldedHash(View(name)) & mask;
    while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
    slots_[slot] = size_;
    if ((size_ >> kChunkShift) == chunks_.size())
      chunks_.push_back(std::make_unique_for_overwrite<Item[]>(kChunkItems));
    chunks_.back()[size_ & kChunkMask] = {name, value};
    ++size_;
  }

  // Empties the table in time proportional to what it holds.
  void Clear() {
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t i = 0; i < size_; ++i) {
      for (std::size_t slot = FoldedHash(View(At(i).Name)) & mask;; slot = (slot + 1) & mask) {
        if (slots_[slot] == kEmpty) break;
        slots_[slot] = kEmpty;
      }
    }
    size_ = 0;
    chunks_.resize(std::min<std::size_t>(chunks_.size(), 1));  // the first chunk is used again
    stored_.clear();
  }

  std::size_t size() const { return size_; }
  // The index-th name in declaration order.
  const Item& At(std::uint32_t index) const { return chunks_[index >> kChunkShift][index & kChunkMask]; }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  // Items sit in chunks that never move, so growing copies no item and a
  // million names never need twice their room.
  static constexpr unsigned kChunkShift = 12;
  static constexpr std::uint32_t kChunkItems = 1u << kChunkShift;
  static constexpr std::uint32_t kChunkMask = kChunkItems - 1;

  void Grow() {
    slots_.assign(slots_.empty() ? 16 : slots_.size() * 2, kEmpty);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t i = 0; i < size_; ++i) {
      std::size_t slot = FoldedHash(View(At(i).Name)) & mask;
      while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
      slots_[slot] = i;
    }
  }

  const char* source_ = nullptr;
  std::string stored_;
  std::vector<std::unique_ptr<Item[]>> chunks_;
  std::uint32_t size_ = 0;
  std::vector<std::uint32_t> slots_;  // open addressing, linear probing
};

}  // namespace varnel
