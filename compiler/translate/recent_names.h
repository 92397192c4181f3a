// The references the script pass expanded lately, for its fast path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "compiler/scan/byte_blocks.h"
#include "compiler/translate/script_pass.h"

namespace varnel {

// The references the pass has expanded lately, by their spelling, each
// with the very bytes it expands to: a reference met again, as most are,
// costs one probe here and one copy, instead of the hash of its folded name,
// a walk through the tables and, with an index, a sum and its digits. The
// key is the reference as written between its sigil and its closing byte,
// index and tail included, zeros behind it, and in its last byte, which no
// reference that the fast path takes reaches, its length, with 32 added
// for a constant. "$" and "@" share an entry: "@" leaves out the kind byte. The
// room is bounded, not one entry per declaration; a spelling not held goes
// to the tables and takes its place here.
class RecentNames {
 public:
  struct alignas(64) Entry {
    ByteBlock KeyLow, KeyHigh;
    char Bytes[16];            // the expansion, or its first sixteen bytes; a variable's has its kind byte
    const char* Whole;         // the whole expansion, when longer than sixteen bytes
    std::uint32_t Size;        // of the expansion
    std::uint32_t Generation;  // of the script-local names; kForever for a declared name
  };

  // Room for about wanted entries, 64 to 16384 of them, made by Prepare.
  explicit RecentNames(std::size_t wanted) : wanted_(wanted) {}
  // Makes the room, before the first reference: a script without one pays
  // nothing. It is zeroed by writing, not by calloc: sized to the script,
  // the room has most of its pages touched by the pass anyway, and a fresh
  // page that a lookup reads first costs two faults, the read's and then the
  // write's.
  void Prepare() {
    if (entries_ == nullptr) Make();
  }

 private:
  [[gnu::noinline]] void Make();

 public:
  // The two entries where the key may be held: the one filled last first.
  [[gnu::always_inline]] Entry* SetOf(ByteBlock low, ByteBlock high) {
    const BlockWords words = WordsOf(low ^ high);
    return &entries_[2 * ((words.Low * 0x9E3779B97F4A7C15ull ^ words.High * 0xD6E8FEB86659FD93ull) >> shift_)];
  }
  // One branch on the whole answer, not one on each part of it. An empty
  // entry's key, all zeros, matches none: a key's length is not zero.
  [[gnu::always_inline]] bool Holds(const Entry& entry, ByteBlock low, ByteBlock high) const {
    return ((BitsOf((entry.KeyLow == low) & (entry.KeyHigh == high)) == 0xFFFF) & (entry.Generation >= generation_)) !=
           0;
  }
  // Makes the set's first entry hold the reference whose text, between
  // sigil and closing byte, is the size bytes at text, which the blocks low
  // and high begin, and gives it; what it held moves to the second.
  // nullptr for a reference that the handler must take: a name that no
  // table holds, or an index that is not one. The key is the text, zeros
  // behind it, and in key_high's last byte the size, plus 32 for a constant.
  [[gnu::noinline]] Entry* Fill(Entry* set, ScriptPass& pass, bool constant, const char* text, std::size_t size,
                                ByteBlock low, ByteBlock high, ByteBlock key_low, ByteBlock key_high);
  // After "~~": the script-local names held so far are gone.
  void ForgetLocals() { ++generation_; }

 private:
  static constexpr std::uint32_t kForever = 0xFFFFFFFFu;
  struct Free {
    void operator()(char* room) const { std::free(room); }
  };
  std::size_t wanted_;
  std::unique_ptr<char, Free> room_;
  Entry* entries_ = nullptr;
  unsigned shift_ = 63;
  std::uint32_t generation_ = 1;
};

}  // namespace varnel
