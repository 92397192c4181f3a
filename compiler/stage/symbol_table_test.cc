#include "compiler/stage/symbol_table.h"

#include <gtest/gtest.h>

#include <string>

namespace varnel {
namespace {

// A table over a source of its own: each name's entry is the span of the
// name itself, so a lookup tells which name it found.
class Names {
 public:
  explicit Names(std::size_t room) { source_.reserve(room); }

  void Add(std::string_view name) {
    const std::size_t at = source_.size();
    source_ += name;
    table.SetSource(source_.data());
    const TextSpan span = table.SpanOf(std::string_view(source_).substr(at, name.size()));
    table.Add(span, span);
  }
  // The name found for spelling, or "<none>".
  std::string Find(std::string_view spelling) const {
    const TextSpan* found = table.Lookup(spelling);
    return found == nullptr ? "<none>" : std::string(table.View(*found));
  }

  SymbolTable table;

 private:
  std::string source_;  // reserved, so spans and the source pointer stay valid
};

// prefix and the number i. Appended, not "N" + to_string(i): GCC 12 at -O3
// warns falsely (-Wrestrict) about the insert that operator+ makes of that.
std::string Numbered(std::string_view prefix, int i) {
  std::string name(prefix);
  name += std::to_string(i);
  return name;
}

TEST(SymbolTable, FindsNamesWithoutRegardToCase) {
  Names names(64);
  names.Add("GOLD");
  names.Add("\xC7\xCE\xCB\xCE\xD2\xCE");  // ЗОЛОТО
  names.Add("\x81\xA1");                  // Ѓ Ў, which UpperName leaves alone
  EXPECT_EQ("GOLD", names.Find("gold"));
  EXPECT_EQ("GOLD", names.Find("GoLd"));
  EXPECT_EQ("\xC7\xCE\xCB\xCE\xD2\xCE", names.Find("\xE7\xEE\xEB\xEE\xF2\xEE"));  // золото
  EXPECT_EQ("\x81\xA1", names.Find("\x83\xA2"));                                  // ѓ ў
  EXPECT_EQ("<none>", names.Find("GOLD "));
  EXPECT_EQ("<none>", names.Find(""));
}

TEST(SymbolTable, ClearForgetsNamesAndAllowsThemAgain) {
  Names names(1024);
  for (int i = 0; i < 100; ++i) names.Add(Numbered("N", i));
  names.table.Clear();
  EXPECT_EQ(0u, names.table.size());
  for (int i = 0; i < 100; ++i) EXPECT_EQ("<none>", names.Find(Numbered("N", i)));
  names.Add("N5");
  EXPECT_EQ("N5", names.Find("n5"));
}

TEST(SymbolTable, KeepsEveryEntryAcrossGrowth) {
  Names names(1 << 20);
  names.Add("");  // the empty name is a name like any other
  for (int i = 0; i < 50000; ++i) names.Add(Numbered("VAR", i));
  for (int i = 0; i < 50000; i += 777) EXPECT_EQ(Numbered("VAR", i), names.Find(Numbered("var", i)));
  EXPECT_EQ("", names.Find(""));
  EXPECT_EQ("VAR1", names.Find("var1"));
  EXPECT_EQ("VAR0", names.table.View(names.table.At(1).Name));  // declaration order kept
  EXPECT_EQ("VAR49999", names.table.View(names.table.At(50000).Name));
}

TEST(SymbolTable, StoresChangedTextsApartFromTheSource) {
  SymbolTable table;
  const std::string source = "NAME";
  table.SetSource(source.data());
  table.Add(table.SpanOf(source), table.Store("stored\ntext"));
  EXPECT_EQ("stored\ntext", table.View(*table.Lookup("name")));
}

// Names are hashed eight bytes at a time; a name of any length must find its
// other spellings, whichever byte differs in case.
TEST(SymbolTable, FoldsEveryByteOfLongNames) {
  const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC0\xC1\xC2\xA8\x81_0123456789";
  const std::string smalls = "abcdefghijklmnopqrstuvwxyz\xE0\xE1\xE2\xB8\x83_0123456789";
  for (std::size_t length = 1; length <= 24; ++length) {
    for (std::size_t start = 0; start + length <= capitals.size(); start += 5) {
      const std::string name = capitals.substr(start, length);
      Names names(64);
      names.Add(name);
      for (std::size_t i = 0; i < length; ++i) {
        std::string other = name;
        other[i] = smalls[start + i];
        ASSERT_EQ(name, names.Find(other)) << name << " " << i;
        other[i] = '#';
        EXPECT_EQ("<none>", names.Find(other)) << name << " " << i;
      }
      EXPECT_EQ("<none>", names.Find(name + "A"));
    }
  }
}

// The script pass hashes a name from the two blocks that it loaded anyway,
// the declaration parser and the table's growth from whole blocks read at
// the name, folded in vector registers; the hash must be FoldedHash's for
// every byte value at every place, whatever follows the name in the blocks.
TEST(SymbolTable, HashesNamesInBlocksAsFoldedHashDoes) {
  char bytes[64];
  for (unsigned first = 0; first < 256; first += 3) {
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<char>(first + i * 37);
    for (std::size_t length = 1; length <= 32; ++length) {
      ASSERT_EQ(FoldedHash({bytes, length}), FoldedHashOfBlocks(length, LoadBlock(bytes), LoadBlock(bytes + 16)))
          << first << " " << length;
    }
    for (std::size_t length = 0; length <= 48; ++length) {
      ASSERT_EQ(FoldedHash({bytes, length}), FoldedHashInBlocks(bytes, length)) << first << " " << length;
    }
  }
}

}  // namespace
}  // namespace varnel
