/*
 * Fills a bounded table of expanded references for the script pass. Make sizes, zeroes and aligns
 * the room; Fill then takes a reference that was not held, splits off its index, looks the name up
 * and stores the finished bytes at the front of its set, so that a repeat needs no lookup or sum.
 * A nullptr from Fill sends the reference to the handler, which reports the errors.
 */
#include "compiler/translate/recent_names.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "compiler/scan/text_ops.h"
#include "compiler/stage/symbol_table.h"
#include "compiler/translate/references.h"

namespace varnel {

void RecentNames::Make() {
  unsigned bits = 6;
  while (bits < 14 && (std::size_t{1} << bits) < wanted_) ++bits;
  // SetOf keeps the top bits - 1 bits of its mix, one number per pair of entries: with 64 entries
  // the shift is 59 and the sets are 0 to 31.
  shift_ = 64 - (bits - 1);
  const std::size_t bytes = ((std::size_t{1} << bits) + 1) * sizeof(Entry);
  room_.reset(static_cast<char*>(std::malloc(bytes)));
  if (!room_) throw std::bad_alloc();
  std::memset(room_.get(), 0, bytes);
  // Entries on whole cache lines.
  entries_ = reinterpret_cast<Entry*>((reinterpret_cast<std::uintptr_t>(room_.get()) + 63) & ~std::uintptr_t{63});
}

RecentNames::Entry* RecentNames::Fill(Entry* set, ScriptPass& pass, bool constant, const char* text, std::size_t size,
                                      ByteBlock low, ByteBlock high, ByteBlock key_low, ByteBlock key_high) {
  const std::string_view whole(text, size);
  NameAndIndex split{whole};
  if (!constant) {
    split = SplitIndex(whole, whole.find('['));
    if (split.Problem != NameAndIndex::Fault::None) return nullptr;
  }
  const std::string_view name = split.Name;
  if (name.empty()) return nullptr;
  const std::uint64_t hash = FoldedHashOfBlocks(name.size(), low, high);
  // Most references name globals: a name is in one table at most, and a
  // local may not reuse a global name.
  const SymbolTable* table = constant ? &pass.Constants : &pass.GlobalVariables;
  const TextSpan* found = table->Lookup(name, hash);
  if (found == nullptr) {
    if (constant) return nullptr;
    table = &pass.LocalVariables;
    found = table->Lookup(name, hash);
    if (found == nullptr) return nullptr;
  }
  std::string_view bytes = table->View(*found);
  // Exactly the kind byte and the longest number, "-2147483648".
  char sum[12];
  if (split.Index != 0) {
    // The kind byte and the number moved by the index.
    sum[0] = bytes[0];
    const char* const sum_end = WriteInt32(sum + 1, MovedByIndex(bytes.substr(1), split.Index));
    bytes = {sum, static_cast<std::size_t>(sum_end - sum)};
  }
  // Moved only once nothing can fail, so a refused reference leaves both entries as they were.
  set[1] = set[0];
  Entry& entry = set[0];
  entry.KeyLow = key_low;
  entry.KeyHigh = key_high;
  std::memset(entry.Bytes, 0, sizeof entry.Bytes);
  std::memcpy(entry.Bytes, bytes.data(), std::min(bytes.size(), sizeof entry.Bytes));
  entry.Whole = bytes.size() > sizeof entry.Bytes ? bytes.data() : nullptr;  // a sum is never that long
  entry.Size = static_cast<std::uint32_t>(bytes.size());
  // kForever is the largest value, so a declared name still passes the test in Holds after
  // ForgetLocals.
  entry.Generation = table == &pass.LocalVariables ? generation_ : kForever;
  return &entry;
}

}  // namespace varnel
