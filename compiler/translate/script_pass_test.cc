#include "compiler/translate/script_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench/corpus.h"
#include "compiler/scan/text_ops.h"
#include "deaf_listener.h"
#include "fake_platform.h"

namespace varnel {
namespace {

// Each test goes through CompileEveryWay: the pass in every form this
// processor runs, and the general path, must give what it expects.

TEST(TranslateScript, CopiesPlainTextAndCompacts) {
  ExpectTranslations("X = v1", {
                                   {"!#VRv1:S0;\r\n\xC2\xF1\xE5\xE3\xE4\xE0 \t\x98\r\n",
                                    "!#VRv1:S0;\r\n\xC2\xF1\xE5\xE3\xE4\xE0 \t\x98\r\n"},
                                   {"a b`c d`e f", "a bcde f"},
                                   {"`x y\r\nz", "xy\rz"},
                                   {"`a\tb", "a\tb"},
                                   {"a``b c", "ab c"},
                                   {"` \n \n", ""},
                                   {"` \r\n \r\n", "\r\r"},
                                   {std::string("a\0b", 3), std::string("a\0b", 3)},
                               });
}

TEST(TranslateScript, CountsLinesDroppedByCompaction) {
  const CompileResult result = CompileEveryWay("X = v1", "`a\nb \n$NOSUCH$");
  EXPECT_EQ(W(u8"| Ошибка в *.ERM файле |\r\nПеременной $NOSUCH$ не существует!\r\nОшибка в строке №3"),
            result.message);
}

// Line ends are counted per byte of a block, and the counts summed before
// one could overflow: a run of thousands of line ends, every lane full.
TEST(TranslateScript, CountsLongRunsOfLineEnds) {
  std::string script(5000, '\n');
  for (int i = 0; i < 3000; ++i) script += "x\n";
  EXPECT_EQ(W(u8"| Ошибка в *.ERM файле |\r\nПеременной $NOSUCH$ не существует!\r\nОшибка в строке №8001"),
            CompileEveryWay("X = v1", script + "$NOSUCH$").message);
}

// Plain text is searched sixteen bytes at a time: a special byte or a line
// end at any offset of a long stretch must be found and counted.
TEST(TranslateScript, FindsStopsAtEveryOffset) {
  for (std::size_t offset = 0; offset < 40; ++offset) {
    std::string text;
    for (std::size_t i = 0; i < offset; ++i) text += i % 7 == 6 ? '\n' : static_cast<char>('a' + i % 26);
    const auto lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_EQ(text + "v1 tail", CompileEveryWay("X = v1", text + "$X$ tail").output) << offset;
    EXPECT_EQ(text + "(", CompileEveryWay("(C) = '('", text + "(C)").output) << offset;
    EXPECT_EQ(W(u8"| Ошибка в *.ERM файле |\r\nПеременной $NOSUCH$ не существует!\r\nОшибка в строке №") +
                  std::to_string(lines + 1),
              CompileEveryWay("X = v1", text + "@NOSUCH@" + text).message)
        << offset;
    std::string compacted = text;
    std::erase(compacted, '\n');
    EXPECT_EQ(compacted + "xy", CompileEveryWay("X = v1", "`" + text + "\n x y").output) << offset;
  }
}

// A reference on the fast path is expanded straight from the 32 bytes
// behind its sigil: every name length, any spelling, the closing byte on
// both sides of each 16-byte edge, and references that end the data.
TEST(TranslateScript, ExpandsReferencesOfEveryLengthAndPlace) {
  for (std::size_t length = 1; length <= 40; ++length) {
    std::string name, spelling;  // capitals, and the same name in small letters
    for (std::size_t i = 0; i < length; ++i) {
      const auto capital = static_cast<char>(i % 3 == 2 ? 0xC0 + i % 32 : 'A' + i % 26);
      name += capital;
      spelling += i % 7 == 6 ? '_' : static_cast<char>(capital + 32);
      if (i % 7 == 6) name.back() = '_';
    }
    const std::string number = std::to_string(length);
    const std::string declarations = name + " = v" + number + "\r\n(" + name + ") = 'c" + number + "'\r\n";
    for (const std::size_t tail : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u}) {
      const std::string dots(tail, '.');
      const std::string script = "$" + spelling + "$@" + name + "@(" + spelling + ")$" + name + "[2]$" + dots;
      const std::string expected = "v" + number + number + "c" + number + "v" + std::to_string(length + 2) + dots;
      EXPECT_EQ(expected, CompileEveryWay(declarations, script).output) << length << " " << tail;
      EXPECT_EQ(W(u8"| Ошибка в *.ERM файле |\r\nПеременной $") + UpperNameOf(spelling) +
                    W(u8"X$ не существует!\r\nОшибка в строке №1"),
                CompileEveryWay(declarations, "@" + spelling + "x@" + dots).message)
          << length << " " << tail;
    }
  }
}

// Compact text goes out block by block, as the pieces between the dropped
// bytes: any mix of dropped and kept bytes, and a stop, at every offset.
TEST(TranslateScript, CompactsAtEveryOffset) {
  for (std::size_t length = 0; length < 80; ++length) {
    std::string text, kept;
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t kind = (i * 7 + length) % 5;  // runs of kept bytes and of dropped ones
      text += kind == 0 ? ' ' : kind == 1 ? '\n' : static_cast<char>('a' + i % 26);
      if (kind > 1) kept += text.back();
    }
    const auto lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_EQ(kept + "v1" + kept + "\r\r", CompileEveryWay("X = v1", "`" + text + "$X$" + text + " \r\n \r\n").output)
        << length;
    EXPECT_EQ(W(u8"| Ошибка в *.ERM файле |\r\nПеременной $NOSUCH$ не существует!\r\nОшибка в строке №") +
                  std::to_string(2 * lines + 1),
              CompileEveryWay("X = v1", "`" + text + "$X$" + text + "@NOSUCH@").message)
        << length;
  }
}

// A name met again is expanded from what the pass remembers of it; after
// "~~" a script-local name remembered so far is gone, or has a new value.
TEST(TranslateScript, ForgetsScriptLocalNamesAtTheClearing) {
  const std::string pad(32, '.');
  EXPECT_EQ(
      "v1" + pad + "\nv2" + pad + "\n5" + pad + "5" + pad,
      CompileEveryWay("Y = v5", "~X=v1\n$X$" + pad + "\n~~~X=v2\n$X$" + pad + "\n@Y@" + pad + "~~@y@" + pad).output);
  EXPECT_EQ(W(u8"| Ошибка в *.ERM файле |\r\nПеременной $X$ не существует!\r\nОшибка в строке №4"),
            CompileEveryWay("Y = v5", "~X=v1\n$X$" + pad + "\n~~\n$X$" + pad).message);
}

// The number of a variable met again with an index is read once; each
// index adds to it, and after "~~" a new script-local value counts.
TEST(TranslateScript, AddsEveryIndexToTheNumberDeclared) {
  const std::string pad(32, '.');
  EXPECT_EQ("v33" + pad + "30" + pad + "v$1F" + pad + "47" + pad + "y8" + pad + "\ny10" + pad,
            CompileEveryWay("X = v$1F", "$X[2]$" + pad + "@X[-1]@" + pad + "$x$" + pad + "@X[0x10]@" + pad +
                                            "~L=y7\n$L[1]$" + pad + "\n~~~L=y9\n$L[1]$" + pad)
                .output);
}

// A long run goes out in trips of a few KiB: a stop or the end of the data
// just before, on or behind a trip's edge loses no byte and no line end.
TEST(TranslateScript, CopiesRunsLongerThanOneTrip) {
  const std::string error = W(u8"| Ошибка в *.ERM файле |\r\nПеременной $NOSUCH$ не существует!\r\nОшибка в строке №");
  for (std::size_t length = 4070; length < 4130; ++length) {
    std::string text, compacted;
    for (std::size_t i = 0; i < length; ++i) {
      text += i % 61 == 60 ? '\n' : i % 5 == 4 ? ' ' : static_cast<char>('a' + i % 26);
      if (text.back() != '\n' && text.back() != ' ') compacted += text.back();
    }
    const auto lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_EQ(text, CompileEveryWay("X = v1", text).output) << length;
    EXPECT_EQ(text + "v1", CompileEveryWay("X = v1", text + "$X$").output) << length;
    EXPECT_EQ(compacted + "v1" + compacted, CompileEveryWay("X = v1", "`" + text + "$X$" + text).output) << length;
    EXPECT_EQ(error + std::to_string(lines + 1), CompileEveryWay("X = v1", text + "$NOSUCH$").message) << length;
    EXPECT_EQ(error + std::to_string(2 * lines + 1),
              CompileEveryWay("X = v1", "`" + text + "$X$" + text + "@NOSUCH@").message)
        << length;
  }
}

TEST(TranslateScript, WritesTranslationsBeyondOneMebibyte) {
  std::string script;
  for (int i = 0; i < 70000; ++i) script += "!!VR$X$:S@X[2]@; (C)\n";
  const CompileResult result = CompileEveryWay("X = v1\r\n(C) = 'constant text'", script);
  ASSERT_EQ("", result.message);
  std::string expected;
  for (int i = 0; i < 70000; ++i) expected += "!!VRv1:S3; constant text\n";
  EXPECT_GT(expected.size(), 1048576u);
  EXPECT_EQ(expected, result.output);
}

// The fast paths, in every form this processor runs, against the general
// path, on realistic scripts of every kind and on copies with a few bytes
// changed at random: outputs and messages, with the lines they name, agree.
TEST(TranslateScript, FastPathsAgreeWithTheGeneralPath) {
  static constexpr std::string_view kBytes = "$@()[]~`\n\r;= -0x9aZ\xC0\xE0";
  DeafListener deaf;
  std::uint64_t random = 12345;
  const auto next = [&random](std::size_t n) {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>((random >> 33) % n);
  };
  using bench::ScriptKind;
  for (const ScriptKind kind : {ScriptKind::Typical, ScriptKind::Dense, ScriptKind::Compact, ScriptKind::Locals}) {
    bench::CorpusOptions options;
    options.Kind = kind;
    options.Declarations = 300;
    options.ScriptBytes = 16 * 1024;
    options.Locals = 400;
    const bench::Corpus corpus = bench::MakeCorpus(options);
    const auto agree = [&](const std::string& script) {
      const std::string general = TranslatedBy(corpus.Declarations, script, VectorForm::Baseline, &deaf);
      for (const VectorForm form : kVectorForms) {
        if (ProcessorRuns(form)) {
          EXPECT_EQ(general, TranslatedBy(corpus.Declarations, script, form, nullptr)) << static_cast<int>(form);
        }
      }
      return !::testing::Test::HasFailure();
    };
    ASSERT_TRUE(agree(corpus.Script)) << static_cast<int>(kind);
    for (int round = 0; round < 300; ++round) {
      std::string script = corpus.Script;
      for (std::size_t changes = 1 + next(3); changes != 0; --changes) {
        script[next(script.size())] = kBytes[next(kBytes.size())];
      }
      // Cut a few at the end, where the fast paths have less to read.
      script.resize(script.size() - next(40));
      ASSERT_TRUE(agree(script)) << static_cast<int>(kind) << " round " << round;
    }
  }
}

}  // namespace
}  // namespace varnel
