/*
 * Checks the conversions between URIs and paths, and the pairing, for both path styles. Tables
 * hold the plain conversions; FileUriOf is mostly checked by reading its result back with
 * PathOfFileUri, with two exact spellings to pin the written form.
 */
#include "server/workspace/file_uri.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(PathOfFileUri, DecodesFileUrisOfEitherSystem) {
  // nullopt marks a URI that must be refused: another scheme, no path, a broken escape, a NUL
  // byte, or a host under POSIX. The same kind of host is taken under Windows, where it becomes a
  // share.
  const struct {
    std::string_view uri;
    PathStyle style;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///home/a/quest.erm", PathStyle::Posix, "/home/a/quest.erm"},
      {"file:///home/a%20b/%D0%96.txt", PathStyle::Posix, "/home/a b/\xD0\x96.txt"},
      {"FILE://localhost/x", PathStyle::Posix, "/x"},
      {"file://server/x", PathStyle::Posix, std::nullopt},
      {"file:///a%2", PathStyle::Posix, std::nullopt},
      {"file:///a%zz", PathStyle::Posix, std::nullopt},
      {"file:///a%00b", PathStyle::Posix, std::nullopt},
      {"file:///a/b.erm?query#part", PathStyle::Posix, "/a/b.erm"},
      {"untitled:Untitled-1", PathStyle::Posix, std::nullopt},
      {"file:", PathStyle::Posix, std::nullopt},
      {"file:///c%3A/Mods/quest.erm", PathStyle::Windows, "c:\\Mods\\quest.erm"},
      {"file:///C:/Mods/quest.erm", PathStyle::Windows, "C:\\Mods\\quest.erm"},
      {"file://server/share/q.erm", PathStyle::Windows, "\\\\server\\share\\q.erm"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.path, PathOfFileUri(c.uri, c.style)) << c.uri;
}

// A path made a URI reads back as the same path; the editor's own form.
TEST(FileUriOf, ReadsBackAsThePath) {
  const struct {
    std::string path;
    PathStyle style;
  } cases[] = {
      {"/home/a b/\xD0\x96.txt", PathStyle::Posix},
      {"/mod/50%#?;[x].erm", PathStyle::Posix},
      {"c:\\Mods\\\xD0\x9C\xD0\xBE\xD1\x8F \xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0\\quest.erm", PathStyle::Windows},
      {"\\\\server\\share\\q.erm", PathStyle::Windows},
  };
  // A path holding "%", "#" or "?" survives only if these are escaped: a bare "#" would cut the
  // path when it is read back.
  for (const auto& c : cases) EXPECT_EQ(c.path, PathOfFileUri(FileUriOf(c.path, c.style), c.style)) << c.path;
  // Reading back cannot tell "c:" from "c%3A", since both decode alike, so the escaped colon is
  // pinned here.
  EXPECT_EQ("file:///c%3A/Mods/a%20b.erm", FileUriOf("c:\\Mods\\a b.erm", PathStyle::Windows));
  EXPECT_EQ("file:///mod/src/quest.erm", FileUriOf("/mod/src/quest.erm", PathStyle::Posix));
}

TEST(PairUrisOf, PairsByBaseNameAsTheCompilerDoes) {
  const auto script = PairUrisOf("file:///m/quest.erm", PathStyle::Posix);
  ASSERT_TRUE(script);
  EXPECT_EQ("file:///m/quest.txt", script->Declarations);
  EXPECT_EQ("file:///m/quest.erm", script->Script);
  EXPECT_TRUE(script->IsScript);
  // The dot in the folder's name must not be taken for the extension's.
  const auto declarations = PairUrisOf("file:///m.d/quest.txt", PathStyle::Posix);
  ASSERT_TRUE(declarations);
  EXPECT_EQ("file:///m.d/quest.erm", declarations->Script);
  EXPECT_FALSE(declarations->IsScript);
  // Case counts on POSIX, so quest.ERM belongs to no pair there.
  EXPECT_FALSE(PairUrisOf("file:///m/quest.ERM", PathStyle::Posix));
  EXPECT_TRUE(PairUrisOf("file:///m/quest.ERM", PathStyle::Windows));
  EXPECT_FALSE(PairUrisOf("file:///m.erm/quest", PathStyle::Posix));
  // The extension has to match whole; a longer one that begins with .erm does not count.
  EXPECT_FALSE(PairUrisOf("file:///m/quest.ermx", PathStyle::Posix));
}

}  // namespace
}  // namespace varnel
