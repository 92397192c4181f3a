/*
 * Checks the derived base path and the output path for both path styles, using plain strings and
 * no files.
 */
#include "compiler/run/paths.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(Paths, BasePathDropsTheExtension) {
  // The colon rows differ by style: "C:quest" loses its drive in the output name because ":"
  // separates on Windows, while "x:y.erm" keeps the colon under Posix.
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
  };
  for (const auto& c : cases) {
    // The base derived here, not the expected one, goes on to OutputPath, so a wrong base can fail
    // both checks of its row.
    const std::string base = DeriveBasePath(c.argument, c.style);
    EXPECT_EQ(c.base, base) << c.argument;
    EXPECT_EQ(c.output, OutputPath(base, c.style)) << c.argument;
  }
}

}  // namespace
}  // namespace varnel
