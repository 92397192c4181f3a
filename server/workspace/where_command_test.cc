#include "server/workspace/where_command.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <filesystem>

#include "files_only_platform.h"
#include "server/workspace/file_uri.h"
#include "temporary_folder.h"
#include "test_text.h"
#endif

namespace varnel {
namespace {

#ifndef _WIN32
// The mod tool's answer for the editor: the script's URI and the place in
// the editor's units, where Russian letters in front of it count as one
// UTF-16 unit or two UTF-8 bytes each.
TEST(WhereFromGame, OpensTheScriptAtThePlace) {
  TemporaryFolder folder("varnel-where");
  std::filesystem::create_directories(folder.root() / "mod/src");
  folder.Write("mod/src/quest.txt", "GOLD = v100\r\n");
  folder.Write("mod/src/quest.erm", W("~X = v5\n!!IF:M^Сэр^;!!VR$GOLD$:S$X$;\n"));
  folder.Write("mod/quest.erm", W("!!IF:M^Сэр^;!!VRv100:Sv5;\n"));
  FilesOnlyPlatform platform;
  const std::string root = (folder.root() / "mod").string();
  const WhereOutcome utf16 = WhereFromGame(platform, root, "   Location: quest.erm:1:19\r\n", PositionEncoding::Utf16);
  EXPECT_EQ(FileUriOf(root + "/src/quest.erm", PathStyle::Posix), utf16.Uri);
  EXPECT_EQ((Position{1, 16}), utf16.At);
  EXPECT_EQ((Position{1, 19}), WhereFromGame(platform, root, "quest.erm:1:19", PositionEncoding::Utf8).At);

  const WhereOutcome past = WhereFromGame(platform, root, "quest.erm:9:1", PositionEncoding::Utf16);
  EXPECT_FALSE(past.Uri);
  EXPECT_EQ(root + "/quest.erm: нет строки 9, строк в файле: 2", past.Text);
  folder.Write("mod/src/quest.txt", "GOLD = v101\r\n");
  EXPECT_EQ(root + "/quest.erm: вывод старше исходников: перекомпилируйте",
            WhereFromGame(platform, root, "quest.erm:1:19", PositionEncoding::Utf16).Text);
  EXPECT_EQ("Папка не найдена: " + root + "/nowhere",
            WhereFromGame(platform, root + "/nowhere", "quest.erm:1:1", PositionEncoding::Utf16).Text);
  EXPECT_TRUE(platform.sounds.empty()) << "no sound";
}
#endif

}  // namespace
}  // namespace varnel
