#include "compiler/translate/script_pass.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_platform.h"

namespace varnel {
namespace {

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
  const CompileResult result = Compile("X = v1", "`a\nb \n$NOSUCH$");
  EXPECT_EQ(W(u8"| Ошибка в *.ERM файле |\r\nПеременной $NOSUCH$ не существует!\r\nОшибка в строке №3"),
            result.message);
}

// Plain text is searched sixteen bytes at a time: a special byte or a line
// end at any offset of a long stretch must be found and counted.
TEST(TranslateScript, FindsStopsAtEveryOffset) {
  for (std::size_t offset = 0; offset < 40; ++offset) {
    std::string text;
    for (std::size_t i = 0; i < offset; ++i) text += i % 7 == 6 ? '\n' : static_cast<char>('a' + i % 26);
    const auto lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_EQ(text + "v1 tail", Compile("X = v1", text + "$X$ tail").output) << offset;
    EXPECT_EQ(text + "(", Compile("(C) = '('", text + "(C)").output) << offset;
    EXPECT_EQ(W(u8"| Ошибка в *.ERM файле |\r\nПеременной $NOSUCH$ не существует!\r\nОшибка в строке №") +
                  std::to_string(lines + 1),
              Compile("X = v1", text + "@NOSUCH@" + text).message)
        << offset;
    std::string compacted = text;
    std::erase(compacted, '\n');
    EXPECT_EQ(compacted + "xy", Compile("X = v1", "`" + text + "\n x y").output) << offset;
  }
}

TEST(TranslateScript, WritesTranslationsBeyondOneMebibyte) {
  std::string script;
  for (int i = 0; i < 70000; ++i) script += "!!VR$X$:S@X[2]@; (C)\n";
  const CompileResult result = Compile("X = v1\r\n(C) = 'constant text'", script);
  ASSERT_EQ("", result.message);
  std::string expected;
  for (int i = 0; i < 70000; ++i) expected += "!!VRv1:S3; constant text\n";
  EXPECT_GT(expected.size(), 1048576u);
  EXPECT_EQ(expected, result.output);
}

}  // namespace
}  // namespace varnel
