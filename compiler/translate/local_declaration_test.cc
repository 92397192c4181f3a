/*
 * Checks script-local declarations by translating whole scripts against one small declaration file
 * and comparing the output, the error message or the place of the error. A declaration puts
 * nothing in the output itself, so a case shows what was stored through a later "$X$" or "@X@".
 * Much the same shapes run short and with a long tail, because the parser takes a different route
 * when 32 bytes or more follow the "~", and both routes must agree.
 */
#include "compiler/translate/local_declaration.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace varnel {
namespace {

// G is there for "~g" to collide with, whatever its case; C is a constant, so "~C" may still be
// declared, as constants are not looked up for duplicates.
const std::string kDeclarations = "G = v1\r\n(C) = 'const'\r\n";
const std::string kErm = W(u8"| Ошибка в *.ERM файле |\r\n");

TEST(LocalDeclarations, DeclareClearAndLeaveNoTrace) {
  // An index is added to the stored number: "~X[2] = v4" drops its own [2], and $X[1]$ gives 4 + 1
  // = v5. "@" gives the number without its kind byte. In "~~~X=v2" the first two tildes clear the
  // table and the third declares X again, which would otherwise be a duplicate.
  ExpectTranslations(kDeclarations, {
                                        {"a~X = v25\nb$X$",
                                         "ab"
                                         "v25"},
                                        {"a~X = v25\r\nb@X@", "ab25"},
                                        {"~X = v25; rest\n$X$", " rest\nv25"},
                                        {"~X=v1\n~~~X=v2\n$X$", "v2"},
                                        {"~~", ""},
                                        {"~C = y7\n(C)$C$", "consty7"},
                                        {"~ = v1\n$[2]$", "v3"},
                                        {"~= v1\n@[1]@", "2"},
                                        {"~X [2] = v1\n$X $", "v1"},
                                        {"~X[2] = v4\n$X[1]$", "v5"},
                                        {"~X = v9", ""},
                                        {"x`~X = v1\n y`", "xy"},
                                    });
}

// Each message in a short script and, where the case allows text behind
// it, with 32 bytes or more behind the "~", where the fast path looks at
// the declaration first and hands it over.
TEST(LocalDeclarations, EveryMessageNamesTheLineOfTheTilde) {
  const std::string kBad = W(u8"Некорректный символ ");
  // The LF ends a value still open at the script's end, and the 40 dots put enough bytes behind
  // even the last "~".
  const std::string tail = "\n" + std::string(40, '.');
  const struct {
    std::string script, message;
    // False where the message is about the script ending, since a tail would remove that very
    // condition.
    bool also_long = true;
  } cases[] = {
      {"a\n~", kErm + W(u8"Неожиданный конец объявления переменной!") + LineTail(2), false},
      {"~X\n= v1", kErm + kBad + W(u8"\"Конец строки\" прервал описание переменной!") + LineTail(1)},
      {"~X$ = v1", kErm + kBad + W(u8"\"$\" прервал описание переменной!") + LineTail(1)},
      {"~X@ = v1", kErm + kBad + W(u8"\"@\" прервал описание переменной!") + LineTail(1)},
      {"~g = v2", kErm + W(u8"Переменная $G$ уже была объявлена ранее!") + LineTail(1)},
      {"~X = v1\n~x = v2", kErm + W(u8"Переменная $X$ уже была объявлена ранее!") + LineTail(2)},
      {"~X =", kErm + W(u8"Неожиданный конец объявления переменной $X$ !") + LineTail(1), false},
      {"\n~X = bad\nnext", kErm + W(u8"Некорректное значение переменной $X$ !") + LineTail(2)},
      {"~X = v1~~\n$X$", kErm + W(u8"Некорректное значение переменной $X$ !") + LineTail(1)},
      {"~X = v1\n~~\n$X$\n", kErm + W(u8"Переменной $X$ не существует!") + LineTail(3)},
      {"~X = v1\n~~\n~X = v2\n$Y$", kErm + W(u8"Переменной $Y$ не существует!") + LineTail(4)},
      {"~ = v1\n$$", kErm + W(u8"Пустые переменные запрещены!") + LineTail(2)},
  };
  std::vector<ScriptCase> scripts;
  for (const auto& c : cases) {
    // Both copies expect the same message and line: the fast path moves the cursor only after
    // accepting a declaration, so the general path starts again from the "~".
    scripts.push_back({c.script, c.message});
    if (c.also_long) scripts.push_back({c.script + tail, c.message});
  }
  ExpectMessages(kDeclarations, scripts);
}

// With 32 bytes or more behind the "~", a declaration that the fast path takes is
// read by two blocks; each case with text behind it, and the "=" and the
// value's end at the edge of those bytes.
TEST(LocalDeclarations, TheFastPathInLongTextAsInShort) {
  const std::string tail(40, '.');
  // With 26 bytes of name, "= v1" puts the LF at offset 30 behind the "~" and " = v1" at 31, the
  // last byte of the window. Three blanks move it to 33, and the doubled name pushes even the "="
  // out, so those two take the general path.
  const std::string name(26, 'N');
  ExpectTranslations(kDeclarations, {
                                        {"a~X = v25\nb$X$" + tail, "abv25" + tail},
                                        {"~X = v25\r\n@X@" + tail, "25" + tail},
                                        {"~X = v25; rest\n$X$" + tail, " rest\nv25" + tail},
                                        {"~X=v1\n~~~X=v2\n$X$" + tail, "v2" + tail},
                                        {"~ = v1\n$[2]$" + tail, "v3" + tail},
                                        {"~X [2] = v1\n$X $" + tail, "v1" + tail},
                                        {"~X[2] = v4\n$X[1]$" + tail, "v5" + tail},
                                        {"~" + name + "= v1\n$" + name + "$" + tail, "v1" + tail},
                                        {"~" + name + " = v1\n$" + name + "$" + tail, "v1" + tail},
                                        {"~" + name + "   = v1\n$" + name + "$" + tail, "v1" + tail},
                                        {"~" + name + name + " = v1\n$" + name + name + "$" + tail, "v1" + tail},
                                    });
}

// An error spans the declaration from its "~", or the name declared twice.
TEST(LocalDeclarations, ErrorsTellTheirPlace) {
  const struct {
    std::string script;
    std::int32_t line;
    // The span stops at the byte that broke off the name, at the value's end without its LF, or at
    // the end of the script; a duplicate name is spanned without the blanks around it.
    std::string spanned;
  } cases[] = {
      {"a\n~X$ = v1", 2, "~X$"},
      {"x ~ g = v2", 1, "g"},
      {"\n~X = bad\nnext", 2, "~X = bad"},
      {"~X =", 1, "~X ="},
  };
  for (const auto& c : cases) {
    const CompileError error = TranslationError(kDeclarations, c.script);
    EXPECT_EQ(SourceFile::Script, error.place.File) << c.script;
    EXPECT_EQ(c.line, error.place.Line) << c.script;
    EXPECT_EQ(c.spanned, SpannedText(c.script, error.place)) << c.script;
  }
}

}  // namespace
}  // namespace varnel
