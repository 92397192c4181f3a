#include "server/workspace/workspace_store.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>

#ifndef _WIN32
#include <filesystem>

#include "files_only_platform.h"
#include "server/workspace/compile_command.h"
#include "temporary_folder.h"
#endif

namespace varnel {
namespace {

std::shared_ptr<const Cp1251Text> Text(std::string bytes) {
  auto text = std::make_shared<Cp1251Text>();
  text->Bytes = std::move(bytes);
  return text;
}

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

  // The same time on disk but another size, and no word from the client:
  // written anew all the same.
  workspace.Rewrite("src/hero/hero.txt", "HP = v100 \r\n", 0);
  EXPECT_EQ(1u, workspace.Warnings("src/quest.txt").size());
}

// A pair loaded for its diagnostics before the ledger is asked: the change
// on disk the load read first reaches the ledger too, and a ledger asked
// again with nothing changed is the same.
TEST(WorkspaceStore, TheLedgerSeesAChangeThatALoadReadFirst) {
  Workspace workspace;
  ASSERT_TRUE(workspace.Warnings("src/quest.txt").empty());
  workspace.Rewrite("src/hero/hero.txt", "HP = v100\r\n");
  std::string failure;
  ASSERT_NE(nullptr, workspace.store.Reload("file://" + workspace.Path("src/hero/hero.erm"), failure)) << failure;
  EXPECT_EQ(1u, workspace.Warnings("src/quest.txt").size());
  EXPECT_EQ(1u, workspace.Warnings("src/hero/hero.txt").size());
}

// A file changed on disk while the editor types elsewhere: looked for at each
// change of the editor's, unless the client watches the files for the server
// and says so itself.
TEST(WorkspaceStore, LooksAtTheDiskForEachChangeUnlessTheClientWatches) {
  for (const bool watched : {false, true}) {
    Workspace workspace;
    workspace.store.SetWatchedByClient(watched);
    const std::string quest = "file://" + workspace.Path("src/quest.erm");
    workspace.store.Open(quest, Cp1251Text{"!!VR$GOLD$:S1;\n", {}}, 1);
    ASSERT_TRUE(workspace.Warnings("src/quest.txt").empty());
    const std::filesystem::path hero = workspace.folder.root() / "mod/src/hero/hero.txt";
    const auto before = std::filesystem::last_write_time(hero);
    workspace.folder.Write("mod/src/hero/hero.txt", "HP = v100\r\n");
    std::filesystem::last_write_time(hero, before + std::chrono::seconds(5));
    ASSERT_TRUE(workspace.store.Change(quest, {{std::nullopt, Cp1251Text{"!!VR$GOLD$:S2;\n", {}}}}, 2,
                                       PositionEncoding::Utf16));
    EXPECT_EQ(watched ? 0u : 1u, workspace.Warnings("src/quest.txt").size()) << watched;
    workspace.store.Touched(hero.string());
    EXPECT_EQ(1u, workspace.Warnings("src/quest.txt").size()) << watched;
  }
}

// Which files' warnings may have moved since they were last shown: the
// changed script's and those it collides with now or collided with before;
// no other, and none once nothing changed.
TEST(WorkspaceStore, TellsWhoseWarningsMayHaveMoved) {
  Workspace workspace;
  const auto moved = [&] {
    std::vector<std::string> files;
    for (const char* file : {"src/quest.txt", "src/quest.erm", "src/hero/hero.txt", "plain.erm"}) {
      if (workspace.store.WarningsMayHaveMoved(workspace.Path(file))) files.push_back(file);
    }
    return files;
  };
  EXPECT_EQ(4u, moved().size()) << "every file, before anything was shown";
  workspace.store.ForgetMoved();
  EXPECT_TRUE(moved().empty());
  workspace.store.SetOpenText(workspace.Path("src/hero/hero.txt"), Text("HP = v100\r\n"));
  EXPECT_EQ((std::vector<std::string>{"src/quest.txt", "src/quest.erm", "src/hero/hero.txt"}), moved());
  workspace.store.ForgetMoved();
  workspace.store.SetOpenText(workspace.Path("src/hero/hero.txt"), Text("HP = v201\r\n"));
  EXPECT_EQ((std::vector<std::string>{"src/quest.txt", "src/quest.erm", "src/hero/hero.txt"}), moved());
  workspace.store.ForgetMoved();
  workspace.store.SetOpenText(workspace.Path("src/hero/hero.txt"), Text("HP = v202\r\n"));
  EXPECT_EQ((std::vector<std::string>{"src/hero/hero.txt"}), moved()) << "no one else's warnings moved";
  EXPECT_TRUE(workspace.store.WarningsMayHaveMoved(workspace.Path("elsewhere/x.txt"))) << "a file of no script";
}

TEST(WorkspaceStore, KeepsAnOpenTextOfAFileFoundOnlyByALaterWalk) {
  Workspace workspace;
  workspace.store.SetOpenText(workspace.Path("src/shop.erm"), Text("!!VRv100:S1;\n"));
  workspace.folder.Write("mod/src/shop.erm", "");
  workspace.store.SetFolders({workspace.root});
  ASSERT_EQ(1u, workspace.Warnings("src/quest.txt").size());
  EXPECT_NE(std::string::npos, workspace.Warnings("src/quest.txt")[0].find("shop.erm"));
}

// A pair of the workspace is made again only when one of its two files
// changed: it stands, with the errors its analysis found, through changes
// elsewhere and through a file read again with the same bytes.
TEST(WorkspaceStore, MakesAPairAgainOnlyWhenItsFilesChange) {
  Workspace workspace;
  const std::string quest = "file://" + workspace.Path("src/quest.erm");
  std::string failure;
  StoredPair* const first = workspace.store.Reload(quest, failure);
  ASSERT_NE(nullptr, first) << failure;
  EXPECT_TRUE(first->Errors().empty());
  workspace.store.Ledger();

  workspace.store.SetOpenText(workspace.Path("src/hero/hero.txt"), Text("HP = v201\r\n"));
  workspace.Rewrite("src/quest.txt", "GOLD = v100\r\n");  // a later time, the same bytes
  workspace.store.Ledger();
  EXPECT_EQ(first, workspace.store.Reload(quest, failure));
  EXPECT_EQ(first, workspace.store.PairOf("file://" + workspace.Path("src/quest.txt")));

  workspace.Rewrite("src/quest.txt", "GOLDEN = v101\r\n");
  StoredPair* const second = workspace.store.Reload(quest, failure);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ("GOLDEN = v101\r\n", second->Text(PairFile::Declarations).Bytes);
  ASSERT_EQ(1u, second->Errors().size());
  // Its analysis let go once the ledger has its claims, the errors stay.
  workspace.store.Ledger();
  EXPECT_EQ(1u, second->Errors().size());
  EXPECT_EQ("v101", second->Analysed().Declarations[0].Value);
}

// A file of a pair that cannot be read: no pair, and the compiler's reason.
TEST(WorkspaceStore, SaysWhyAPairOfTheWorkspaceCannotBeRead) {
  Workspace workspace;
  const std::string quest = "file://" + workspace.Path("src/quest.erm");
  std::filesystem::remove(workspace.folder.root() / "mod/src/quest.txt");
  std::filesystem::create_directory(workspace.folder.root() / "mod/src/quest.txt");
  workspace.store.Touched(workspace.Path("src/quest.txt"));
  std::string failure;
  EXPECT_EQ(nullptr, workspace.store.Reload(quest, failure));
  EXPECT_EQ("Указанный файл не существует! (quest.txt).", failure);
  EXPECT_EQ(nullptr, workspace.store.PairOf(quest));
}
#endif

#ifdef _WIN32
// On Windows a file is found by any spelling of its path, as the file
// system finds it, and a subfolder given beside its folder adds nothing.
TEST(WorkspaceStore, ComparesPathsAsWindowsDoes) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "varnel-store-case";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "Mod" / "src");
  const auto write = [&](const char* name, std::string_view bytes) {
    std::FILE* file = _wfopen((root / "Mod" / "src" / name).c_str(), L"wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  };
  write("Quest.txt", "GOLD = v100\r\n");
  write("Quest.erm", "!!VR$GOLD$:S1;\r\n");
  const std::u8string spelled = (root / "Mod").u8string();
  const std::string folder(spelled.begin(), spelled.end());
  std::string upper = folder;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  const std::unique_ptr<Platform> platform = MakeSystemPlatform(0, nullptr);
  WorkspaceStore store(*platform);
  store.SetFolders({folder, upper + "\\SRC"});
  ASSERT_EQ(1u, store.Ledger().Scripts.size());
  EXPECT_EQ(0, store.ScriptOf(upper + "/SRC/QUEST.TXT"));
  store.SetOpenText(upper + "\\src\\quest.TXT", Text("GOLD = v100\r\nHP = v100\r\n"));
  EXPECT_EQ(1u, store.WarningsOn(folder + "\\src\\Quest.txt").size());
  std::filesystem::remove_all(root);
}
#endif

}  // namespace
}  // namespace varnel
