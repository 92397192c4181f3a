#include "compiler/translate/recent_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "compiler/decl/declarations.h"
#include "compiler/stage/run_state.h"

namespace varnel {
namespace {

// A pass over nothing, with declared names, and the recent names of it.
class RecentNamesTest : public ::testing::Test {
 protected:
  RecentNamesTest() {
    InitCursor(state_.Cursor, kDeclarations.data(), static_cast<std::int32_t>(kDeclarations.size()), kLF);
    ParseDeclarations(state_.Cursor, state_.GlobalVariables, state_.Constants);
    recent_.Prepare();
  }

  // The reference whose text between sigil and closing byte is text, as the
  // fast path asks for it: found in its set, else filled; nullptr for one
  // left to the handler.
  const RecentNames::Entry* Find(std::string_view text, bool constant) {
    char bytes[64] = {};
    std::memcpy(bytes, text.data(), text.size());
    const ByteBlock low = LoadBlock(bytes), high = LoadBlock(bytes + 16);
    char key[32] = {};
    std::memcpy(key, text.data(), text.size());
    key[31] = static_cast<char>(text.size() + (constant ? 32 : 0));
    const ByteBlock key_low = LoadBlock(key), key_high = LoadBlock(key + 16);
    RecentNames::Entry* const set = recent_.SetOf(key_low, key_high);
    for (int i = 0; i < 2; ++i) {
      if (recent_.Holds(set[i], key_low, key_high)) return &set[i];
    }
    return recent_.Fill(set, pass_, constant, bytes, text.size(), low, high, key_low, key_high);
  }
  // What the entry expands to.
  static std::string Expansion(const RecentNames::Entry* entry) {
    if (entry == nullptr) return "<handler>";
    return std::string(entry->Whole != nullptr ? entry->Whole : entry->Bytes, entry->Size);
  }

  SymbolTable& LocalVariables() { return state_.LocalVariables; }

  static inline const std::string kDeclarations =
      "GOLD = v100\r\nMAX = v2147483647\r\nHP = y$0A\r\n(HERO) = 'Sir'\r\n"
      "(LONG) = 'more than sixteen bytes'\r\n";
  RunState state_;
  ScriptPass pass_{state_.Cursor, state_.GlobalVariables, state_.Constants, state_.LocalVariables, state_.Output};
  RecentNames recent_{64};
};

// Every spelling gets the bytes the handler would emit, or goes to the
// handler; found again, it is the same entry.
TEST_F(RecentNamesTest, HoldsWhatTheHandlerWouldEmit) {
  const struct {
    std::string_view text;
    bool constant;
    std::string_view expansion;
  } cases[] = {
      {"GOLD", false, "v100"},
      {"gold", false, "v100"},  // names fold case
      {"GOLD[2]", false, "v102"},
      {"GOLD[-100]tail", false, "v0"},  // the tail behind "]" is ignored
      {"GOLD[0x10]", false, "v116"},
      {"MAX[1]", false, "v-2147483648"},  // the sum wraps
      {"HP", false, "y$0A"},
      {"HERO", true, "Sir"},
      {"LONG", true, "more than sixteen bytes"},
      {"NOSUCH", false, "<handler>"},
      {"HERO", false, "<handler>"},  // a constant is no variable
      {"GOLD", true, "<handler>"},
      {"GOLD[", false, "<handler>"},
      {"GOLD[]", false, "<handler>"},
      {"GOLD[x]", false, "<handler>"},
      {"GOLD]2[", false, "<handler>"},
      {"[2]", false, "<handler>"},
  };
  for (const auto& c : cases) {
    const RecentNames::Entry* const entry = Find(c.text, c.constant);
    EXPECT_EQ(c.expansion, Expansion(entry)) << c.text;
    if (entry != nullptr) {
      EXPECT_EQ(entry, Find(c.text, c.constant)) << c.text;
    }
  }
}

// After "~~" a script-local name is looked up afresh, with its new value;
// a declared name stays.
TEST_F(RecentNamesTest, ForgetsScriptLocalNamesAtTheClearing) {
  const std::string_view source = "Lv7Lv9";
  LocalVariables().SetSource(source.data(), source.size());
  LocalVariables().Add(LocalVariables().SpanOf(source.substr(0, 1)), LocalVariables().SpanOf(source.substr(1, 2)));
  EXPECT_EQ("v7", Expansion(Find("L", false)));
  const RecentNames::Entry* const gold = Find("GOLD", false);
  // "~~~L = v9"
  LocalVariables().Clear();
  recent_.ForgetLocals();
  LocalVariables().Add(LocalVariables().SpanOf(source.substr(3, 1)), LocalVariables().SpanOf(source.substr(4, 2)));
  EXPECT_EQ("v9", Expansion(Find("L", false)));
  EXPECT_EQ(gold, Find("GOLD", false));
  // Without the clearing the name's entry would still be held.
  LocalVariables().Clear();
  EXPECT_EQ("v9", Expansion(Find("L", false)));
}

}  // namespace
}  // namespace varnel
