#include "server/workspace/workspace_store.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <filesystem>

#include "files_only_platform.h"
#include "server/workspace/compile_command.h"
#include "temporary_folder.h"
#endif

namespace varnel {
namespace {

#ifndef _WIN32
// Two pairs and a plain script of one mod, the store over its folder.
struct Workspace {
  TemporaryFolder folder{"varnel-workspace"};
  FilesOnlyPlatform platform;
  WorkspaceStore store{platform};
  std::string root;

  Workspace() {
    std::filesystem::create_directories(folder.root() / "mod/src/hero");
    folder.Write("mod/src/quest.txt", "GOLD = v100\r\n");
    folder.Write("mod/src/quest.erm", "!!VR$GOLD$:S1;\n");
    folder.Write("mod/src/hero/hero.txt", "HP = v200\r\n");
    folder.Write("mod/src/hero/hero.erm", "!!VR$HP$:S1;\n");
    folder.Write("mod/plain.erm", "!!VRv300:S1;\n");
    root = (folder.root() / "mod").string();
    store.SetFolders({root});
  }
  std::string Path(const std::string& relative) const { return root + "/" + relative; }
  // Written on disk with a time the file system surely tells apart.
  void Rewrite(const std::string& relative, std::string_view bytes, int seconds_later = 5) {
    const std::filesystem::path path = folder.root() / "mod" / relative;
    const auto before = std::filesystem::last_write_time(path);
    folder.Write("mod/" + relative, bytes);
    std::filesystem::last_write_time(path, before + std::chrono::seconds(seconds_later));
    store.CheckDisk();
  }
  std::vector<std::string> Warnings(const std::string& relative) {
    std::vector<std::string> texts;
    for (const LedgerWarning* warning : store.WarningsOn(Path(relative))) texts.push_back(MessageToUtf8(warning->Text));
    return texts;
  }
};

std::shared_ptr<const Cp1251Text> Text(std::string bytes) {
  auto text = std::make_shared<Cp1251Text>();
  text->Bytes = std::move(bytes);
  return text;
}

TEST(WorkspaceStore, FindsThePairsAndPlainScriptsOfItsFolders) {
  Workspace workspace;
  EXPECT_EQ(3u, workspace.store.Ledger().Scripts.size());
  EXPECT_TRUE(workspace.Warnings("src/quest.txt").empty());
  workspace.store.SetFolders({});
  EXPECT_TRUE(workspace.store.Ledger().Scripts.empty());
}

// Where each file's text comes from as it is edited, saved elsewhere,
// closed: a collision of GOLD with HP or a raw v300 shows which text counts.
TEST(WorkspaceStore, TakesEachFileFromTheEditorWhileOpenElseFromDisk) {
  Workspace workspace;
  ASSERT_TRUE(workspace.Warnings("src/hero/hero.txt").empty());

  // Edited outside the editor, a later time on disk: read again at the next look.
  workspace.Rewrite("src/hero/hero.txt", "HP = v100\r\n");
  ASSERT_EQ(1u, workspace.Warnings("src/quest.txt").size());
  EXPECT_NE(std::string::npos, workspace.Warnings("src/quest.txt")[0].find("HP"));
  EXPECT_EQ(1u, workspace.Warnings("src/hero/hero.txt").size());

  // Open in the editor, its text wins over the disk.
  workspace.store.SetOpenText(workspace.Path("src/hero/hero.txt"), Text("HP = v300\r\n"));
  EXPECT_TRUE(workspace.Warnings("src/quest.txt").empty());
  EXPECT_EQ(1u, workspace.Warnings("src/hero/hero.txt").size()) << "v300 is written raw in plain.erm";

  // Closed, the disk counts again.
  workspace.store.SetOpenText(workspace.Path("src/hero/hero.txt"), nullptr);
  EXPECT_EQ(1u, workspace.Warnings("src/quest.txt").size());
  EXPECT_EQ(1u, workspace.Warnings("src/hero/hero.txt").size());

  // The same time on disk, but the client says it changed.
  workspace.Rewrite("src/hero/hero.txt", "HP = v200\r\n", 0);
  EXPECT_EQ(1u, workspace.Warnings("src/quest.txt").size()) << "the time did not move: not read again";
  workspace.store.Touched(workspace.Path("src/hero/hero.txt"));
  EXPECT_TRUE(workspace.Warnings("src/quest.txt").empty());
}

TEST(WorkspaceStore, KeepsAnOpenTextOfAFileFoundOnlyByALaterWalk) {
  Workspace workspace;
  workspace.store.SetOpenText(workspace.Path("src/shop.erm"), Text("!!VRv100:S1;\n"));
  workspace.folder.Write("mod/src/shop.erm", "");
  workspace.store.SetFolders({workspace.root});
  ASSERT_EQ(1u, workspace.Warnings("src/quest.txt").size());
  EXPECT_NE(std::string::npos, workspace.Warnings("src/quest.txt")[0].find("shop.erm"));
}
#endif

}  // namespace
}  // namespace varnel
