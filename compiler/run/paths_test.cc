#include "compiler/run/paths.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(Paths, BasePathDropsTheExtension) {
  const struct {
    std::string argument;
    PathStyle style;
    std::string base, output;
  } cases[] = {
      {"C:\\work\\quest.erm", PathStyle::Windows, "C:\\work\\quest", "..\\quest.erm"},
      {"quest.txt", PathStyle::Windows, "quest", "..\\quest.erm"},
      {"quest.tar.erm", PathStyle::Windows, "quest.tar", "..\\quest.tar.erm"},
      {"C:\\work.2\\quest", PathStyle::Windows, "C:\\work.2\\quest", "..\\quest.erm"},
      {"C:quest", PathStyle::Windows, "C:quest", "..\\quest.erm"},
      {"C:/work.2/quest", PathStyle::Windows, "C:/work.2/quest", "..\\quest.erm"},
      {"C:/work/quest.erm", PathStyle::Windows, "C:/work/quest", "..\\quest.erm"},
      {"quest.", PathStyle::Windows, "quest", "..\\quest.erm"},
      {"/home/me/mod/src/quest.erm", PathStyle::Posix, "/home/me/mod/src/quest", "../quest.erm"},
      {"work.2/quest", PathStyle::Posix, "work.2/quest", "../quest.erm"},
      {"a\\b.c", PathStyle::Posix, "a\\b", "../a\\b.erm"},  // "\" is an ordinary byte
      {"x:y.erm", PathStyle::Posix, "x:y", "../x:y.erm"},
      // Full-width look-alikes of the separators and the dot are letters;
      // Ŝ, Į and ĺ end in the bytes of "\", "." and ":" in UTF-16.
      {"mods\\Ü\\quest．erm", PathStyle::Windows, "mods\\Ü\\quest．erm", "..\\quest．erm.erm"},
      {"a＼b／c：d.erm", PathStyle::Windows, "a＼b／c：d", "..\\a＼b／c：d.erm"},
      {"aŜbĮerm", PathStyle::Windows, "aŜbĮerm", "..\\aŜbĮerm.erm"},
      {"aĺb.erm", PathStyle::Windows, "aĺb", "..\\aĺb.erm"},
  };
  for (const auto& c : cases) {
    const std::string base = DeriveBasePath(c.argument, c.style);
    EXPECT_EQ(c.base, base) << c.argument;
    EXPECT_EQ(c.output, OutputPath(base, c.style)) << c.argument;
    // The system's own paths (UTF-16 on Windows) follow the same rule.
    const NativePath native = DeriveBasePath(NativePath::FromUtf8(c.argument), c.style);
    EXPECT_EQ(c.base, native.Utf8()) << c.argument;
    EXPECT_EQ(c.output, OutputPath(native, c.style).Utf8()) << c.argument;
  }
}

}  // namespace
}  // namespace varnel
