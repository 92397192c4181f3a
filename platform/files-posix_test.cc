// The POSIX file functions on real files, alone and inside whole runs where
// the file changes between the existence test and the read.
#include "platform/files-posix.h"
#include "platform/mapped-input-posix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "compiler/run/run.h"
#include "process_runner.h"
#include "temporary_folder.h"
#include "test_text.h"

namespace varnel {
namespace {

// A temporary folder whose "src" is the working directory while it lives.
class Folder : public TemporaryFolder {
 public:
  Folder() : TemporaryFolder("varnel-posix") {
    std::filesystem::create_directory(root() / "src");
    old_cwd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::filesystem::current_path(root() / "src");
  }
  ~Folder() {
    if (fchdir(old_cwd_) == 0) close(old_cwd_);
  }

 private:
  int old_cwd_ = -1;
};

TEST(PosixLoadFile, RefusesWhatIsNotARegularFileWithoutWaiting) {
  Folder folder;
  folder.Write("src/text", "abc");
  folder.Write("src/empty", "");
  std::filesystem::create_directory("dir");
  ASSERT_EQ(0, mkfifo("fifo", 0600));  // no writer: a blocking read would wait forever
  const struct {
    std::string path;
    LoadStatus status;
  } cases[] = {
      {"text", LoadStatus::Ok},
      {"empty", LoadStatus::Empty},
      {"missing", LoadStatus::OpenFailed},
      {"dir", LoadStatus::ReadFailed},
      {"fifo", LoadStatus::ReadFailed},
      {"/dev/zero", LoadStatus::ReadFailed},
      {"/dev/null", LoadStatus::ReadFailed},
  };
  for (const auto& c : cases) {
    LoadedFile file;
    EXPECT_EQ(c.status, PosixLoadFile(c.path, file)) << c.path;
    if (c.status == LoadStatus::Ok) {
      EXPECT_EQ("abc", std::string_view(file.Data.get(), 3));
    }
  }
}

// The real file functions, messages kept for the test.
class QuietPlatform : public PosixFilesPlatform {
 public:
  std::vector<Message> shown;

  std::vector<NativePath> Arguments() override { return {NativePath("quest.erm")}; }
  void ShowMessage(const Message& message) override { shown.push_back(message); }
  void PlaySound(const std::string&) override {}
};

// With a change made to the file system right after the existence test of
// one path: the moment a file can vanish or be swapped.
class RacingPlatform final : public QuietPlatform {
 public:
  RacingPlatform(std::string path, std::function<void()> change) : path_(std::move(path)), change_(change) {}

  bool FileExists(const NativePath& path) override {
    const bool exists = PosixFileExists(path.Native());
    if (path.Native() == path_) change_();
    return exists;
  }

 private:
  std::string path_;
  std::function<void()> change_;
};

TEST(PosixFiles, InputChangedAfterTheExistenceTest) {
  const std::string open_failed =
      W(u8"Не удалось открыть указанный файл (quest.txt).\r\nФайл заблокирован или уже используется");
  const std::string read_failed = W(u8"Возникла ошибка при загрузке файла (quest.erm).");
  const struct {
    std::string path;
    std::function<void()> change;
    std::string message;  // "" for success
    std::string output;
  } cases[] = {
      {"quest.txt", [] { std::filesystem::remove("quest.txt"); }, open_failed, ""},
      {"quest.erm",
       [] {
         std::filesystem::remove("quest.erm");
         std::filesystem::create_directory("quest.erm");
       },
       read_failed, ""},
      {"quest.erm",
       [] {
         std::filesystem::remove("quest.erm");
         mkfifo("quest.erm", 0600);
       },
       read_failed, ""},
      {"quest.erm",
       [] {
         std::filesystem::remove("quest.erm");
         std::filesystem::create_symlink("/dev/zero", "quest.erm");
       },
       read_failed, ""},
      {"quest.erm", [] { std::ofstream("quest.erm", std::ios::trunc); }, W(u8"Указанный файл пуст!"), ""},
      // A whole new file in its place is read whole: the new one, never a mix.
      {"quest.erm",
       [] {
         std::ofstream("quest.erm.new") << "new $X$";
         std::filesystem::rename("quest.erm.new", "quest.erm");
       },
       "", "new v1"},
  };
  for (const auto& c : cases) {
    Folder folder;
    folder.Write("src/quest.txt", "X = v1\r\n");
    folder.Write("src/quest.erm", "old $X$");
    folder.Write("quest.erm", "old output");
    RacingPlatform platform(c.path, c.change);
    const int status = RunCompiler(platform);
    EXPECT_EQ(c.message.empty() ? 0 : 1, status) << c.message;
    EXPECT_EQ(c.message, platform.shown.empty() ? "" : platform.shown.back().Bytes());
    EXPECT_EQ(c.output.empty() ? "old output" : c.output, folder.Read("quest.erm")) << c.message;
  }
}

// A large input is mapped; another program shortens it right after the load.
class ShorteningPlatform final : public QuietPlatform {
 public:
  explicit ShorteningPlatform(std::string path) : path_(std::move(path)) {}

  LoadStatus LoadFile(const NativePath& path, LoadedFile& file) override {
    const LoadStatus status = PosixLoadFile(path.Native(), file);
    if (path.Native() == path_) std::filesystem::resize_file(path_, 3);
    return status;
  }

 private:
  std::string path_;
};

TEST(PosixFiles, MappedInputShortenedUnderTheRun) {
  const std::string mebibyte(1 << 20, 'x');
  const struct {
    std::string path, message;
  } cases[] = {
      {"quest.txt", W(u8"Возникла ошибка при загрузке файла (quest.txt).")},
      {"quest.erm", W(u8"Возникла ошибка при загрузке файла (quest.erm).")},
  };
  for (const auto& c : cases) {
    Folder folder;
    // Both long enough to be mapped; the lost pages read as zeros, which
    // would end either pass with a message of its own.
    folder.Write("src/quest.txt", "X = v1\r\n;" + mebibyte + "\r\nY = v2");
    folder.Write("src/quest.erm", "$X$" + mebibyte + "$Y$");
    folder.Write("quest.erm", "old output");
    ShorteningPlatform platform(c.path);
    EXPECT_EQ(1, RunCompiler(platform));
    ASSERT_EQ(1u, platform.shown.size());
    EXPECT_EQ(c.message, platform.shown.back().Bytes());
    EXPECT_EQ("old output", folder.Read("quest.erm"));
    EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), folder.List());
  }
}

TEST(PosixReplaceFile, RemovesOnlyUnlockedTemporariesOfEndedRuns) {
  Folder folder;
  const std::string ended = ".varnel-" + std::to_string(EndedProcessId());
  folder.Write("quest.erm", "old");
  folder.Write(ended + "-0.tmp", "left by a killed run");
  folder.Write(ended + "-12.tmp", "left by a killed run");
  // Not the exact name of ours, or a run still going (the one that started
  // this test), or no regular file: all stay.
  const std::vector<std::string> not_ours = {".varnel-Ab12cd",
                                             ended + ".tmp",
                                             ended + "-0.tmp.bak",
                                             ended + "-01.tmp",
                                             ended + "--0.tmp",
                                             ".varnel-0" + ended.substr(8) + "-0.tmp",
                                             ".varnel-" + std::to_string(getppid()) + "-0.tmp"};
  for (const std::string& name : not_ours) folder.Write(name, "not ours to remove");
  std::filesystem::create_directory(folder.root() / (ended + "-1.tmp"));
  ASSERT_EQ(0, mkfifo((folder.root() / (ended + "-2.tmp")).c_str(), 0600));
  // A run in another process namespace, where the number means another
  // process, holds the lock of its file from creation to rename.
  folder.Write(ended + "-3.tmp", "being written");
  const int busy = open((folder.root() / (ended + "-3.tmp")).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(0, flock(busy, LOCK_EX));

  ASSERT_EQ(WriteStatus::Ok, PosixReplaceFile("../quest.erm", "new"));
  close(busy);
  EXPECT_EQ("new", folder.Read("quest.erm"));
  std::vector<std::string> kept = not_ours;
  kept.insert(kept.end(), {ended + "-1.tmp", ended + "-2.tmp", ended + "-3.tmp", "quest.erm", "src"});
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, folder.List());
}

TEST(PosixReplaceFile, LeavesAWriteProtectedOutput) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root writes whatever the permission bits say; the end-to-end suite "
                    "covers write protection that holds for root too";
  Folder folder;
  folder.Write("quest.erm", "old");
  std::filesystem::permissions(folder.root() / "quest.erm", std::filesystem::perms::owner_read);
  EXPECT_EQ(WriteStatus::CreateFailed, PosixReplaceFile("../quest.erm", "new"));
  EXPECT_EQ("old", folder.Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), folder.List());
}

TEST(PosixBeginReplacement, StreamsPiecesAndDropsAnUncommittedFile) {
  Folder folder;
  folder.Write("quest.erm", "old");
  {
    const auto file = PosixBeginReplacement("../quest.erm");
    file->Write("new ");
    file->Write("pieces");
    EXPECT_EQ(3u, folder.List().size());  // the old output, src and the temporary file
  }
  EXPECT_EQ("old", folder.Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), folder.List());
  const auto file = PosixBeginReplacement("../quest.erm");
  file->Write("new ");
  file->Write("pieces");
  EXPECT_EQ(WriteStatus::Ok, file->Commit());
  EXPECT_EQ("new pieces", folder.Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), folder.List());
}

// A long output is written by a thread of its own, started at 2 MiB or, for
// an output announced as long, before the first byte: pieces of every size
// reach the file whole and in order, also when the announcement was wrong,
// and a file dropped uncommitted leaves nothing. A long old output, whose
// pages the writer drops from the cache meanwhile, stays whole until the
// new one takes its place.
TEST(PosixBeginReplacement, ALongOutputComesWholeAndInOrder) {
  std::string long_text;
  for (int line = 0; long_text.size() < (std::size_t{9} << 20); ++line) {
    long_text += "!!VR" + std::to_string(line) + ":S1;\n";
  }
  std::string long_old;
  for (int line = 0; long_old.size() < (std::size_t{3} << 20) + 7; ++line) long_old += std::to_string(line) + "\n";
  const struct {
    const char* name;
    std::size_t announced;  // 0: no announcement
    std::string text;
    std::string old;
  } cases[] = {
      {"long, not announced", 0, long_text, "old"},
      {"long, announced", long_text.size(), long_text, "old"},
      {"announced as long, short", long_text.size(), "!!VR1:S1;", "old"},
      {"announced as long, empty", long_text.size(), "", "old"},
      {"announced as short, long", 100, long_text, "old"},
      {"long over a long old output", long_text.size(), long_text, long_old},
      {"short over a long old output", long_text.size(), "!!VR1:S1;", long_old},
  };
  // Across the slots' edges: one byte, odd lengths, exactly a mebibyte, more than one.
  const std::size_t sizes[] = {1, 300001, std::size_t{1} << 20, 77, (std::size_t{3} << 20) + 5};
  for (const auto& c : cases) {
    Folder folder;
    folder.Write("quest.erm", c.old);
    const auto write_all = [&](ReplacementFile& file) {
      if (c.announced > 0) file.ExpectBytes(c.announced);
      for (std::size_t at = 0, i = 0; at < c.text.size(); ++i) {
        const std::size_t n = std::min(sizes[i % std::size(sizes)], c.text.size() - at);
        file.Write(std::string_view(c.text).substr(at, n));
        at += n;
      }
    };
    write_all(*PosixBeginReplacement("../quest.erm"));
    EXPECT_TRUE(folder.Read("quest.erm") == c.old) << c.name;
    EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), folder.List()) << c.name;
    const auto file = PosixBeginReplacement("../quest.erm");
    write_all(*file);
    EXPECT_TRUE(folder.Read("quest.erm") == c.old) << c.name;
    ASSERT_EQ(WriteStatus::Ok, file->Commit()) << c.name;
    EXPECT_TRUE(folder.Read("quest.erm") == c.text) << c.name;
    EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), folder.List()) << c.name;
  }
}

// A write that fails on the writer thread (here: over the file size limit)
// fails the commit, and the old output stays. Checked in a child process,
// which alone has the limit.
TEST(PosixBeginReplacement, AWriteFailingOnTheWriterThreadFailsTheCommit) {
  Folder folder;
  folder.Write("quest.erm", "old");
  const auto write_over_the_limit = [&] {
    const rlimit limit{std::size_t{3} << 20, std::size_t{3} << 20};
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(10);
    {
      const auto file = PosixBeginReplacement("../quest.erm");
      const std::string piece(std::size_t{256} << 10, 'c');
      for (int i = 0; i < 32; ++i) file->Write(piece);
      if (file->Commit() != WriteStatus::WriteFailed) std::_Exit(1);
    }
    if (folder.Read("quest.erm") != "old") std::_Exit(2);
    if (folder.List() != std::vector<std::string>{"quest.erm", "src"}) std::_Exit(3);
    std::_Exit(0);
  };
  EXPECT_EXIT(write_over_the_limit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace varnel
