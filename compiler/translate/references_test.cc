/*
 * Runs small scripts with references through the translation and compares the output, or the
 * error's message and place, with what is expected. Most tests share one set of declarations and
 * list their cases in tables. The table of expansions is used twice, as it stands and with a long
 * tail behind each script, so that the handler and the pass's own fast path are held to the same
 * bytes. The last test builds its own declarations to move an index across the block edges of the
 * name search.
 */
#include "compiler/translate/references.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace varnel {
namespace {

// The leading zero of COUNT tells a copied number from a computed one: index 0 gives v010 as
// declared, index 2 gives v12. MAX is the largest 32-bit integer, so adding 1 wraps. REF shows
// that a constant's text is not expanded again, and A[1] that brackets in a constant's name are
// part of it.
const std::string kDeclarations =
    "COUNT = v010\r\n(GREETING) = 'hello world'\r\n(EMPTY) = ''\r\n(REF) = '$COUNT$'\r\n"
    "MAX = y2147483647\r\nH = z$1F\r\n(A[1]) = 'bracket'\r\n";
const std::string kErm = W(u8"| Ошибка в *.ERM файле |\r\n");
const std::string kTxt = W(u8"| Ошибка в *.TXT файле |\r\n");

// Each reference and what it becomes.
const std::vector<ScriptCase> kExpansions = {
    {"$count$", "v010"},
    {"@COUNT@", "010"},
    {"$COUNT[2]$", "v12"},
    {"@COUNT[-10]@", "0"},
    {"$COUNT[0]$", "v010"},
    {"$COUNT[2]xyz$", "v12"},
    {"$COUNT[ 2]$", "v12"},
    {"@COUNT[$A]@", "20"},
    {"@COUNT[0x10]@", "26"},
    {"$MAX[1]$", "y-2147483648"},
    {"@H@", "$1F"},
    {"@H[1]@", "32"},
    {"(greeting)", "hello world"},
    {"`(GREETING) x`", "hello worldx"},
    {"[(EMPTY)]", "[]"},
    {"(REF)", "$COUNT$"},
    {"(A[1])", "bracket"},
    {"$COUNT$$COUNT$", "v010v010"},
    {"a$COUNT$b\r\n", "av010b\r\n"},
};

TEST(References, Expand) { ExpectTranslations(kDeclarations, kExpansions); }

// The checks run in a fixed order: a reference broken off, an empty text, a missing "]", a bad
// index, and last an unknown name. So "$[1]$" is not refused as empty: its text is "[1]", the
// index parses, and the lookup of the empty name fails. "$COUNT[$A]$" already closes at its second
// "$", which leaves "COUNT[" without a "]", while "@COUNT[$A]@" expands. In "$CO]UNT[1]$" the
// first "]" stands before the "[", which makes the index bad.
TEST(References, EveryMessageInItsOrder) {
  // Without a prefix, as variables and constants put different ones before it.
  const std::string kBroke = W(u8"Некорректный символ \"Конец строки\"");
  const std::string kBadIndex = kErm + W(u8"Некорректный индекс переменной!");
  const std::string kNoBracket = kErm + W(u8"Отсутствует закрывающая скобка индекса переменной!");
  ExpectMessages(kDeclarations, {
                                    {"\n$COUNT", kErm + W(u8"Неожиданный конец переменной!") + LineTail(2)},
                                    {"@COUNT\r\n@", kErm + kBroke + W(u8" прервал переменную!") + LineTail(1)},
                                    {"a\nb\n$$", kErm + W(u8"Пустые переменные запрещены!") + LineTail(3)},
                                    {"@@", kErm + W(u8"Пустые переменные запрещены!") + LineTail(1)},
                                    {"$COUNT[1$", kNoBracket + LineTail(1)},
                                    {"$COUNT[$A]$", kNoBracket + LineTail(1)},
                                    {"$COUNT[]$", kBadIndex + LineTail(1)},
                                    {"$CO]UNT[1]$", kBadIndex + LineTail(1)},
                                    {"$COUNT[2 ]$", kBadIndex + LineTail(1)},
                                    {"$COUNT[2147483648]$", kBadIndex + LineTail(1)},
                                    {"$ COUNT$", kErm + W(u8"Переменной $ COUNT$ не существует!") + LineTail(1)},
                                    {"@nosuch@", kErm + W(u8"Переменной $NOSUCH$ не существует!") + LineTail(1)},
                                    {"$[1]$", kErm + W(u8"Переменной $$ не существует!") + LineTail(1)},
                                    {W(u8"$счёт$"), kErm + W(u8"Переменной $СЧЁТ$ не существует!") + LineTail(1)},
                                    {"(GREETING", kTxt + W(u8"Неожиданный конец константы!") + LineTail(1)},
                                    {"x\n(GREETING\n)", kTxt + kBroke + W(u8" прервал константу!") + LineTail(2)},
                                    {"()", kTxt + W(u8"Пустые константы запрещены!") + LineTail(1)},
                                    {"@COUNT`@", kErm + W(u8"Переменной $COUNT`$ не существует!") + LineTail(1)},
                                    {"\n\n(nosuch)", W(u8"Константы (NOSUCH) не существует!") + LineTail(3)},
                                });
}

// With 32 bytes or more behind its sigil, a reference that the fast path takes is
// expanded by the pass itself; each case again with text behind it.
TEST(References, TheFastPathInLongTextAsInShort) {
  // Forty bytes put even the shortest reference over the 32 that the fast path needs, and a dot is
  // neither sigil nor bracket.
  const std::string tail(40, '.');
  const std::string kBadIndex = kErm + W(u8"Некорректный индекс переменной!") + LineTail(1);
  const std::string kNoBracket = kErm + W(u8"Отсутствует закрывающая скобка индекса переменной!") + LineTail(1);
  const std::string kBroke = kErm + W(u8"Некорректный символ \"Конец строки\" прервал переменную!") + LineTail(1);
  std::vector<ScriptCase> translations, messages;
  for (const auto& [script, output] : kExpansions) translations.push_back({script + tail, output + tail});
  // Two references back to back: the index and the dropped kind byte of the first must not carry
  // over to the second.
  translations.push_back({"@COUNT[1]@$COUNT$" + tail, "11v010" + tail});
  for (const auto& [script, message] : std::vector<ScriptCase>{
           {"$COUNT[1$", kNoBracket},
           {"$COUNT[$A]$", kNoBracket},
           {"$COUNT[]$", kBadIndex},
           {"$CO]UNT[1]$", kBadIndex},
           {"$COUNT[2 ]$", kBadIndex},
           {"$COUNT[2147483648]$", kBadIndex},
           {"@COUNT[1]\n@", kBroke},
           {"$[1]$", kErm + W(u8"Переменной $$ не существует!") + LineTail(1)},
           {"@nosuch[1]@", kErm + W(u8"Переменной $NOSUCH$ не существует!") + LineTail(1)},
           {"(nosuch)", W(u8"Константы (NOSUCH) не существует!") + LineTail(1)},
       }) {
    // The tail is missing from the expected message, since each error is raised before the tail is
    // reached.
    messages.push_back({script + tail, message});
  }
  ExpectTranslations(kDeclarations, translations);
  ExpectMessages(kDeclarations, messages);
}

// An error in the script spans the whole reference, sigil to closing byte,
// or up to where it broke off.
TEST(References, ErrorsSpanTheReference) {
  // The span ends where the cursor stood when the error was raised. After a closing byte that is
  // just behind it; at a line end the cursor stays on the LF, so "@COUNT\r\n@" spans the CR but
  // not the LF.
  const struct {
    std::string script;
    std::int32_t line;
    std::string spanned;
    std::string description;
  } cases[] = {
      {"a\n!!VR$nosuch$:S1;", 2, "$nosuch$", kErm + W(u8"Переменной $NOSUCH$ не существует!")},
      {"@COUNT[]@ x", 1, "@COUNT[]@", kErm + W(u8"Некорректный индекс переменной!")},
      {"x\n\n$COUNT", 3, "$COUNT", kErm + W(u8"Неожиданный конец переменной!")},
      {"@COUNT\r\n@", 1, "@COUNT\r", kErm + W(u8"Некорректный символ \"Конец строки\" прервал переменную!")},
      {"x (nosuch) y", 1, "(nosuch)", W(u8"Константы (NOSUCH) не существует!")},
      {"()", 1, "()", kTxt + W(u8"Пустые константы запрещены!")},
  };
  for (const auto& c : cases) {
    const CompileError error = TranslationError(kDeclarations, c.script);
    EXPECT_EQ(SourceFile::Script, error.place.File) << c.script;
    EXPECT_EQ(c.line, error.place.Line) << c.script;
    EXPECT_EQ(c.spanned, SpannedText(c.script, error.place)) << c.script;
    EXPECT_EQ(c.description, error.description) << c.script;
  }
}

// Names are scanned sixteen bytes at a time, the "[" of an index noted in
// the same search: names of 1 to 40 bytes with the bracket at every offset
// cross the blocks' edges everywhere. N repeated k times is declared v(100+k).
TEST(References, FindsTheIndexBracketAtEveryOffset) {
  // Starts at k = 0, which declares the empty name as v100: a text that begins with "[2]" looks
  // that name up and must give v102.
  std::string declarations;
  for (std::size_t k = 0; k <= 40; ++k) declarations += std::string(k, 'N') + " = v" + std::to_string(100 + k) + "\r\n";
  // At length 11 the closing "$" and the "[" behind it, at offsets 11 and 13, fall in one block of
  // sixteen, so the search must mask out a bracket that follows the stop.
  for (std::size_t length = 1; length <= 40; ++length) {
    // No index; a "[" behind the closing sigil is plain text.
    EXPECT_EQ("v" + std::to_string(100 + length) + " [1]",
              Compile(declarations, "$" + std::string(length, 'N') + "$ [1]").output)
        << length;
    // Lengths 1 and 2 have no room for "[2]" and skip this loop. At offset 14 the "[" is in the
    // first block and the "]" in the next sixteen bytes; the name is fourteen N, declared v114,
    // and the index makes it v116.
    for (std::size_t at = 0; at + 3 <= length; ++at) {
      // "[2]" at offset at, the rest of the name behind it dropped.
      const std::string name = std::string(at, 'N') + "[2]" + std::string(length - at - 3, 'x');
      EXPECT_EQ("v" + std::to_string(102 + at) + ";", Compile(declarations, "$" + name + "$;").output) << name;
    }
  }
}

}  // namespace
}  // namespace varnel
