// Names in declaration order, found through a hash index keyed by the folded
// name, so Add and Lookup cost the same with ten names or a million. Names
// and entries are spans of the loaded file they were declared in, so an
// entry costs twenty bytes and no allocation of its own; a text that had to
// change on the way in (a constant that loses its CRs) is kept in the
// table's own store. A slot of the index is four bytes: the entry's number
// and, in the bits the number leaves free, a tag of the hash, so a probe
// seldom looks at an entry that is not the one sought.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "compiler/scan/byte_blocks.h"
#include "compiler/scan/text_ops.h"

namespace varnel {

// The fold key of eight name bytes: names that fold alike have equal keys.
// Clearing bit 5 joins a-z with A-Z and the small Cyrillic letters with the
// capitals; every byte 0x80..0xBF becomes 0x80, which joins the code page's
// other cased pairs (and a few uncased bytes: the key only picks a slot).
[[gnu::always_inline]] inline std::uint64_t FoldKey(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t upper_half = word & kHigh & ~(word << 1);  // bit 7 set, bit 6 clear
  const std::uint64_t whole = (upper_half >> 7) * 0xFF;
  return (word & 0xDFDFDFDFDFDFDFDFull & ~whole) | upper_half;
}

// The hash of a name is made of its length and its bytes in blocks of
// sixteen, the last one padded with zeros; the script pass hashes names it
// has loaded into vector blocks with the same three steps.
inline std::uint64_t HashStart(std::size_t length) { return 0x9E3779B97F4A7C15ull ^ length; }
// Mixes the fold keys of a block's two words into the hash.
[[gnu::always_inline]] inline std::uint64_t MixBlock(std::uint64_t hash, std::uint64_t low_key,
                                                     std::uint64_t high_key) {
  hash = (hash ^ low_key) * 0xBF58476D1CE4E5B9ull;
  return (hash ^ (hash >> 31) ^ high_key) * 0x94D049BB133111EBull;
}
[[gnu::always_inline]] inline std::uint64_t HashBlock(std::uint64_t hash, std::uint64_t low, std::uint64_t high) {
  return MixBlock(hash, FoldKey(low), FoldKey(high));
}
inline std::uint64_t HashEnd(std::uint64_t hash) { return hash ^ (hash >> 32); }

// Hash of the folded name; names that fold alike hash alike.
inline std::uint64_t FoldedHash(std::string_view name) {
  const char* const p = name.data();
  const std::size_t n = name.size();
  std::uint64_t hash = HashStart(n);
  std::size_t i = 0;
  for (; n - i >= 16; i += 16) {
    std::uint64_t words[2];
    std::memcpy(words, p + i, 16);
    hash = HashBlock(hash, words[0], words[1]);
  }
  if (i != n) {
    std::uint64_t words[2] = {0, 0};
    std::memcpy(words, p + i, n - i);
    hash = HashBlock(hash, words[0], words[1]);
  }
  return HashEnd(hash);
}

// FoldKey of all sixteen bytes of a block at once, in vector registers.
[[gnu::always_inline]] inline ByteBlock FoldKeys(ByteBlock bytes) {
  // 0x80..0xBF are the signed bytes below -64.
  const auto middle = reinterpret_cast<ByteBlock>(reinterpret_cast<SignedBlock>(bytes) < -64);
  return (bytes & static_cast<unsigned char>(0xDF) & ~middle) | (middle & static_cast<unsigned char>(0x80));
}

// FoldedHash of the name of n bytes, 1 <= n <= 32, whose first sixteen bytes
// are low and the next sixteen high (bytes behind the name included).
[[gnu::always_inline]] inline std::uint64_t FoldedHashOfBlocks(std::size_t n, ByteBlock low, ByteBlock high) {
  std::uint64_t hash = HashStart(n);
  low = FoldKeys(low);
  if (n > 16) {
    const BlockWords first = WordsOf(low);
    hash = MixBlock(hash, first.Low, first.High);
    low = FoldKeys(high);
    n -= 16;
  }
  const BlockWords last = WordsOf(KeepFirst(low, n));
  return HashEnd(MixBlock(hash, last.Low, last.High));
}

// FoldedHash of the n bytes at p, read in whole blocks: the bytes from p up
// to the next multiple of sixteen must be readable.
[[gnu::always_inline]] inline std::uint64_t FoldedHashInBlocks(const char* p, std::size_t n) {
  std::uint64_t hash = HashStart(n);
  std::size_t i = 0;
  for (; n - i > 16; i += 16) {
    const BlockWords keys = WordsOf(FoldKeys(LoadBlock(p + i)));
    hash = MixBlock(hash, keys.Low, keys.High);
  }
  if (n != 0) {
    const BlockWords keys = WordsOf(KeepFirst(FoldKeys(LoadBlock(p + i)), n - i));
    hash = MixBlock(hash, keys.Low, keys.High);
  }
  return HashEnd(hash);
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
  if (n >= 4 && n < 8) {
    std::uint32_t a0, b0, a1, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (n > 16 && n <= 32) {
    return ((word(a) ^ word(b)) | (word(a + 8) ^ word(b + 8)) | (word(a + n - 16) ^ word(b + n - 16)) |
            (word(a + n - 8) ^ word(b + n - 8))) == 0;
  }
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
    std::uint32_t Hash = 0;  // the low half of the name's FoldedHash: growing reads no name again
  };

  // The loaded file whose bytes the spans count from, and its size when the
  // bytes behind a span may be read (ReadableFor). Sizes are below 2 GiB.
  void SetSource(const char* source, std::size_t size = 0) {
    source_ = source;
    source_size_ = size;
  }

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
  // Whether sixteen bytes behind the span's last byte lie in the source too,
  // so a copy may move whole blocks.
  bool ReadableFor(TextSpan span) const {
    return (span.Offset & TextSpan::kStored) == 0 && std::size_t{span.Offset} + span.Size + 16 <= source_size_;
  }
  std::string_view View(TextSpan span) const {
    if ((span.Offset & TextSpan::kStored) != 0) return {stored_.data() + (span.Offset & ~TextSpan::kStored), span.Size};
    return {source_ + span.Offset, span.Size};
  }

  // The entry of the name, or nullptr. No allocation.
  const TextSpan* Lookup(std::string_view name) const { return Lookup(name, FoldedHash(name)); }
  // The same, given the name's FoldedHash.
  [[gnu::always_inline]] const TextSpan* Lookup(std::string_view name, std::uint64_t hash) const {
    if (size_ == 0) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = TagOf(hash);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots_[slot];
      if (held == kEmpty) return nullptr;
      if ((held & tag_mask_) != tag) continue;
      const Item& item = At((held & ~tag_mask_) - 1);
      // The length first: most names that share a tag differ in it.
      if (item.Name.Size == name.size() && SameName(View(item.Name), name)) return &item.Value;
    }
  }

  // Brings the slot where a lookup of the hash starts towards the cache, so
  // a caller that knows its next names can hide the wait. The address is
  // made as a number: no test before it (GCC drops a prefetch under one),
  // and an empty table's is never read.
  void Prefetch(std::uint64_t hash) const {
    const std::uintptr_t slot = sizeof(std::uint32_t) * (hash & (slots_.size() - 1));
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(slots_.data()) + slot));
  }

  // Appends a name the table does not hold yet; callers check first. hash
  // is the name's FoldedHash, when the check had it.
  void Add(TextSpan name, TextSpan value) { Add(name, value, FoldedHash(View(name))); }
  void Add(TextSpan name, TextSpan value, std::uint64_t hash) {
    if (Full()) Grow();
    Place(static_cast<std::uint32_t>(hash), size_);
    Append(name, value, hash);
  }

  // Adds the name unless the table holds it already, in one probe: false
  // then, and the table is unchanged.
  bool AddIfNew(TextSpan name, TextSpan value, std::uint64_t hash) {
    if (Full()) Grow();
    const std::string_view text = View(name);
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = TagOf(hash);
    std::size_t slot = hash & mask;
    for (;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots_[slot];
      if (held == kEmpty) break;
      if ((held & tag_mask_) != tag) continue;
      const Item& item = At((held & ~tag_mask_) - 1);
      if (item.Name.Size == text.size() && SameName(View(item.Name), text)) return false;
    }
    slots_[slot] = tag | (size_ + 1);
    Append(name, value, hash);
    return true;
  }

  // Empties the table in time proportional to what it holds.
  void Clear() {
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t i = 0; i < size_; ++i) {
      for (std::size_t slot = At(i).Hash & mask;; slot = (slot + 1) & mask) {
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
  const Item& At(std::uint32_t index) const {
    return *std::launder(reinterpret_cast<const Item*>(&chunks_[index >> kChunkShift][index & kChunkMask]));
  }

 private:
  static constexpr std::uint32_t kEmpty = 0;
  // Items sit in chunks that never move, so growing copies no item and a
  // million names never need twice their room.
  static constexpr unsigned kChunkShift = 12;
  static constexpr std::uint32_t kChunkItems = 1u << kChunkShift;
  static constexpr std::uint32_t kChunkMask = kChunkItems - 1;
  // A chunk's room for its items, left unset until each is added: a table
  // of a few names touches the pages its names fill, not the whole chunk's
  // 80 KiB (fresh pages are the dearest part of a short run).
  struct alignas(Item) ItemRoom {
    unsigned char Bytes[sizeof(Item)];
  };
  static_assert(std::is_trivially_destructible_v<Item>);

  // A slot holds the entry's number plus one in its low bits, as many as
  // the slot's own number has, and above them the same bits of the hash
  // as a tag: the low half of the hash places an entry and tags it. At
  // most three quarters of the slots are taken: with four-byte slots a
  // probe mostly stays in one cache line.
  std::uint32_t TagOf(std::uint64_t hash) const { return static_cast<std::uint32_t>(hash) & tag_mask_; }
  bool Full() const { return (std::size_t{size_} + 1) * 4 > slots_.size() * 3; }

  void Place(std::uint32_t hash, std::uint32_t index) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
    slots_[slot] = TagOf(hash) | (index + 1);
  }

  [[gnu::always_inline]] void Append(TextSpan name, TextSpan value, std::uint64_t hash) {
    if ((size_ & kChunkMask) == 0) AddChunk();
    std::construct_at(reinterpret_cast<Item*>(&chunks_.back()[size_ & kChunkMask]),
                      Item{name, value, static_cast<std::uint32_t>(hash)});
    ++size_;
  }
  [[gnu::noinline]] void AddChunk() {
    if ((size_ >> kChunkShift) == chunks_.size())
      chunks_.push_back(std::make_unique_for_overwrite<ItemRoom[]>(kChunkItems));
  }

  // Every entry placed again from its kept hash, each slot fetched a few
  // entries ahead.
  void Grow() {
    const std::size_t count = slots_.empty() ? 16 : slots_.size() * 2;
    slots_.assign(count, kEmpty);
    tag_mask_ = count >= (std::size_t{1} << 32) ? 0 : ~static_cast<std::uint32_t>(count - 1);
    constexpr std::uint32_t kAhead = 16;
    for (std::uint32_t i = 0; i < size_; ++i) {
      if (i + kAhead < size_) Prefetch(At(i + kAhead).Hash);
      Place(At(i).Hash, i);
    }
  }

  const char* source_ = nullptr;
  std::size_t source_size_ = 0;
  std::string stored_;
  std::vector<std::unique_ptr<ItemRoom[]>> chunks_;
  std::uint32_t size_ = 0;
  std::vector<std::uint32_t> slots_;  // open addressing, linear probing
  std::uint32_t tag_mask_ = 0;        // the bits of a slot that hold the tag
};

}  // namespace varnel
