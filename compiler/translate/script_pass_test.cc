#include "compiler/translate/script_pass.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace varnel {
namespace {

TEST(TranslateScript, CopiesPlainTextAndCompacts) {
  ExpectTranslations("X = v1", {
      {"!#VRv1:S0;\r\n\xC2\xF1\xE5\xE3\xE4\xE0 \t\x98\r\n", "!#VRv1:S0;\r\n\xC2\xF1\xE5\xE3\xE4\xE0 \t\x98\r\n"},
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
