#include "mod/name_letters.h"

#include <gtest/gtest.h>

#include "test_text.h"

namespace varnel {
namespace {

TEST(NameLetters, StrayLettersOfTheSmallerAlphabet) {
  struct Case {
    std::string name;
    std::string stray;  // each: offset, "c" or "l" for the stray alphabet, the look-alike
  };
  const std::vector<Case> cases = {
      {W("BОNUS_ATTACK"), "1cO"},  // a Cyrillic О among Latin letters
      {W("ЗОЛОTO_1"), "4lТ 5lО"},  // a Latin T and O among Cyrillic letters
      {W("КВЕСТ_GOLD"), ""},       // two words, each of one alphabet
      {W("GОLD_ЖX"), "1cO 5c?"},   // Ж looks like no Latin letter
      {W("AБ"), "1c?"},            // a tie: the Cyrillic ones
      {"GOLD_1", ""},
      {W("ЗОЛОТО"), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string out;
    for (const StrayLetter& letter : StrayLetters(c.name)) {
      if (!out.empty()) out += ' ';
      out += std::to_string(letter.Offset) + (letter.Cyrillic ? "c" : "l") +
             (letter.LookAlike != 0 ? std::string(1, letter.LookAlike) : "?");
    }
    EXPECT_EQ(W(c.stray), out) << c.stray;
  }
}

TEST(NameLetters, Utf8WithoutItsMark) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> first;
  };
  const std::vector<Case> cases = {
      {"!!VR:S1; ^\xD0\x97\xD0\xBE\xD0\xBB^", 10},    // "Зол" saved as UTF-8
      {"\xEF\xBB\xBFX = v1 \xD0\x97", std::nullopt},  // the compiler refuses a marked file itself
      {"plain ASCII", std::nullopt},
      {W("ЗОЛОТО = v1"), std::nullopt},  // Windows-1251: not valid UTF-8
      {"\xD0", std::nullopt},            // cut short at the end
      {"\xC0\x80", std::nullopt},        // an overlong form
      {"\xED\xA0\x80", std::nullopt},    // a surrogate
      {"a\xF0\x9F\x98\x80", 1},          // four bytes
  };
  for (const Case& c : cases) EXPECT_EQ(c.first, Utf8WithoutMark(c.text)) << c.text;
}

}  // namespace
}  // namespace varnel
