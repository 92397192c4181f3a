#include "server/workspace/path_key.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(PathKey, TellsPathsApartAsTheFileSystemDoes) {
  const struct {
    std::string a;
    std::string b;
    bool same_on_windows;
  } cases[] = {
      {"C:\\Mods\\Quest.erm", "c:/mods/QUEST.ERM", true},
      {"c:\\Моды\\Ёж.erm", "C:\\МОДЫ\\ёж.ERM", true},  // Cyrillic, Ё among them
      {"c:\\Ärger\\ÿ.erm", "C:\\äRGER\\Ÿ.erm", true},
      {"c:\\Łódź\\α.erm", "C:\\łÓDŹ\\Α.erm", true},  // Latin Extended-A and Greek
      {"c:\\a\\b.erm", "c:\\a\\c.erm", false},
      {"c:\\a\\straße.erm", "c:\\a\\strasse.erm", false},  // no folding of one letter into two
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.same_on_windows, PathKey(c.a, PathStyle::Windows) == PathKey(c.b, PathStyle::Windows)) << c.a;
    EXPECT_NE(PathKey(c.a, PathStyle::Posix), PathKey(c.b, PathStyle::Posix)) << c.a;
  }
  EXPECT_EQ("/mod/Quest.erm", PathKey("/mod/Quest.erm", PathStyle::Posix));
}

}  // namespace
}  // namespace varnel
