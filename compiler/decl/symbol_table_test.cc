#include "compiler/decl/symbol_table.h"

#include <gtest/gtest.h>

#include <string>

namespace varnel {
namespace {

TEST(SymbolTable, FindsNamesWithoutRegardToCase) {
  SymbolTable<int> table;
  table.Add("GOLD", 1);
  table.Add("\xC7\xCE\xCB\xCE\xD2\xCE", 2);  // ЗОЛОТО
  table.Add("\x81\xA1", 3);                  // Ѓ Ў, which UpperName leaves alone
  ASSERT_NE(nullptr, table.Lookup("gold"));
  EXPECT_EQ(1, *table.Lookup("GoLd"));
  EXPECT_EQ(2, *table.Lookup("\xE7\xEE\xEB\xEE\xF2\xEE"));  // золото
  EXPECT_EQ(3, *table.Lookup("\x83\xA2"));                  // ѓ ў
  EXPECT_EQ(nullptr, table.Lookup("GOLD "));
  EXPECT_EQ(nullptr, table.Lookup(""));
}

TEST(SymbolTable, ClearForgetsNamesAndAllowsThemAgain) {
  SymbolTable<int> table;
  for (int i = 0; i < 100; ++i) table.Add("N" + std::to_string(i), i);
  table.Clear();
  EXPECT_EQ(0u, table.size());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(nullptr, table.Lookup("N" + std::to_string(i)));
  table.Add("N5", 50);
  EXPECT_EQ(50, *table.Lookup("n5"));
}

TEST(SymbolTable, KeepsEveryEntryAcrossGrowth) {
  SymbolTable<int> table;
  table.Add("", -1);  // the empty name is a name like any other
  for (int i = 0; i < 50000; ++i) table.Add("VAR" + std::to_string(i), i);
  for (int i = 0; i < 50000; i += 777) EXPECT_EQ(i, *table.Lookup("var" + std::to_string(i)));
  EXPECT_EQ(-1, *table.Lookup(""));
  EXPECT_EQ("VAR0", table.items()[1].Name);  // declaration order kept
}

// Names are hashed eight bytes at a time; a name of any length must find its
// other spellings, whichever byte differs in case.
TEST(SymbolTable, FoldsEveryByteOfLongNames) {
  const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC0\xC1\xC2\xA8\x81_0123456789";
  const std::string smalls = "abcdefghijklmnopqrstuvwxyz\xE0\xE1\xE2\xB8\x83_0123456789";
  for (std::size_t length = 1; length <= 24; ++length) {
    for (std::size_t start = 0; start + length <= capitals.size(); start += 5) {
      const std::string name = capitals.substr(start, length);
      SymbolTable<int> table;
      table.Add(name, 7);
      for (std::size_t i = 0; i < length; ++i) {
        std::string other = name;
        other[i] = smalls[start + i];
        ASSERT_NE(nullptr, table.Lookup(other)) << name << " " << i;
        other[i] = '#';
        EXPECT_EQ(nullptr, table.Lookup(other)) << name << " " << i;
      }
      EXPECT_EQ(nullptr, table.Lookup(name + "A"));
    }
  }
}

}  // namespace
}  // namespace varnel
