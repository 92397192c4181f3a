// The Win32 file functions, run under Wine: sharing, identity, and the
// output replaced whole or not at all.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/files-win32.h"
#include "text/cp1251.h"

namespace varnel {
namespace {

// A fresh folder under the user's temporary folder, removed afterwards.
class Win32Files : public ::testing::Test {
 protected:
  // GetTempPathA ends its answer with a backslash, so the folder name is appended directly. The
  // process number and the test name keep tests and parallel runs apart, and CreateDirectoryA
  // refuses a folder that already exists, so no test starts among old files.
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
    dir_ = std::string(temp) + "varnel-" + std::to_string(GetCurrentProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
  }
  // RemoveDirectoryA takes only an empty folder, so the entries go first. DeleteFileA fails on a
  // directory, which is then removed as one. This reaches one level deep: a test that fills a
  // subfolder would leave it behind.
  void TearDown() override {
    for (const std::string& name : List()) {
      const std::string path = At(name);
      if (!DeleteFileA(path.c_str())) RemoveDirectoryA(path.c_str());
    }
    RemoveDirectoryA(dir_.c_str());
  }

  std::string At(const std::string& name) const { return dir_ + "\\" + name; }

  void Write(const std::string& name, const std::string& bytes) const {
    // CREATE_ALWAYS drops earlier content. Nothing is shared while the handle is open, so it must
    // be closed before the functions under test can open the file.
    const HANDLE file = CreateFileA(At(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed ASSERT returns from this helper only; the calling test goes on with its failure
    // recorded.
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }

  // Goes through Win32LoadFile, which reports an empty file as Empty and not Ok, so an empty file
  // also gives "<unreadable>". SizeOf is there to tell the two apart.
  std::string Read(const std::string& name) const {
    LoadedFile file;
    if (Win32LoadFile(At(name), file) != LoadStatus::Ok) return "<unreadable>";
    return std::string(file.Data.get(), static_cast<std::size_t>(file.Size));
  }

  LONGLONG SizeOf(const std::string& name) const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(At(name).c_str(), GetFileExInfoStandard, &data)) return -1;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return static_cast<LONGLONG>((ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
  }

  // Names in the folder, sorted: a temporary file left behind shows here.
  std::vector<std::string> List() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((dir_ + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = entry.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Opens a file as another program would hold it.
  HANDLE Hold(const std::string& name, DWORD access, DWORD share) const {
    // The caller closes the handle. The share argument says what others may do meanwhile; 0 shuts
    // out any further open for reading, writing or deleting.
    return CreateFileA(At(name).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  }

  std::string dir_;
};

TEST_F(Win32Files, ExistenceMeansAFile) {
  Write("quest.txt", "x");
  ASSERT_TRUE(CreateDirectoryA(At("folder.txt").c_str(), nullptr));
  EXPECT_TRUE(Win32FileExists(At("quest.txt")));
  EXPECT_TRUE(Win32FileExists(At("QUEST.TXT")));
  EXPECT_FALSE(Win32FileExists(At("folder.txt")));
  EXPECT_FALSE(Win32FileExists(At("missing.txt")));
}

TEST_F(Win32Files, LoadsWholeFilesThatOthersMayOnlyRead) {
  // The explicit length of 8 keeps the bytes after the NUL; without it the string would end at
  // "!!VR".
  Write("quest.erm", std::string("!!VR\0\xC0\r\n", 8));
  Write("empty.erm", "");
  LoadedFile file;
  EXPECT_EQ(LoadStatus::OpenFailed, Win32LoadFile(At("missing.erm"), file));
  EXPECT_EQ(LoadStatus::Empty, Win32LoadFile(At("empty.erm"), file));
  EXPECT_EQ(std::string("!!VR\0\xC0\r\n", 8), Read("quest.erm"));

  // Another reader is welcome; a writer holds the file against us.
  const HANDLE reader = Hold("quest.erm", GENERIC_READ, FILE_SHARE_READ);
  EXPECT_EQ(LoadStatus::Ok, Win32LoadFile(At("quest.erm"), file));
  CloseHandle(reader);
  // The writer itself shares everything needed here, but Win32LoadFile shares reading only, which
  // conflicts with the write access already granted, so its open fails.
  const HANDLE writer = Hold("quest.erm", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_EQ(LoadStatus::OpenFailed, Win32LoadFile(At("quest.erm"), file));
  CloseHandle(writer);
}

// The first size, 0x80000000, has a zero high half and a low half just above INT32_MAX. The second
// has high 1 and low 5, and would pass for a five-byte file if the high half were ignored.
TEST_F(Win32Files, RefusesFilesOfTwoGibibytes) {
  // Sparse: only the size is set, nothing is written.
  for (const LONGLONG size : {LONGLONG{0x7FFFFFFF} + 1, LONGLONG{0x100000005}}) {
    const HANDLE file = CreateFileA(At("huge.erm").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    LARGE_INTEGER end;
    end.QuadPart = size;
    // SetEndOfFile cuts or extends at the file pointer, so the pointer has to move first.
    ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
    LoadedFile loaded;
    EXPECT_EQ(LoadStatus::ReadFailed, Win32LoadFile(At("huge.erm"), loaded)) << size;
  }
}

TEST_F(Win32Files, SameFileComparesIdentityNotSpelling) {
  Write("quest.erm", "a");
  // The same content as quest.erm, so a comparison by bytes or size would wrongly call them one
  // file.
  Write("other.erm", "a");
  EXPECT_TRUE(Win32SameFile(At("quest.erm"), At("quest.erm")));
  EXPECT_TRUE(Win32SameFile(At("quest.erm"), dir_ + "/./QUEST.ERM"));
  EXPECT_FALSE(Win32SameFile(At("quest.erm"), At("other.erm")));
  EXPECT_FALSE(Win32SameFile(At("quest.erm"), At("missing.erm")));
  // A program holding the file does not hide its identity.
  const HANDLE holder = Hold("quest.erm", GENERIC_READ | GENERIC_WRITE, 0);
  EXPECT_TRUE(Win32SameFile(At("quest.erm"), At("Quest.erm")));
  CloseHandle(holder);
}

TEST_F(Win32Files, ReplacesTheOutputWholeAndLeavesNothingBehind) {
  const std::string big(3 << 20, 'v');
  EXPECT_EQ(WriteStatus::Ok, Win32ReplaceFile(At("quest.erm"), big));
  EXPECT_EQ(big, Read("quest.erm"));
  // A shorter output over a longer one: no tail of the old three mebibytes may remain.
  EXPECT_EQ(WriteStatus::Ok, Win32ReplaceFile(At("quest.erm"), "short"));
  EXPECT_EQ("short", Read("quest.erm"));
  EXPECT_EQ(WriteStatus::Ok, Win32ReplaceFile(At("empty.erm"), ""));
  EXPECT_EQ(0, SizeOf("empty.erm"));
  EXPECT_EQ((std::vector<std::string>{"empty.erm", "quest.erm"}), List());
}

TEST_F(Win32Files, CannotCreateWhereNoFileCanBe) {
  ASSERT_TRUE(CreateDirectoryA(At("quest.erm").c_str(), nullptr));
  EXPECT_EQ(WriteStatus::CreateFailed, Win32ReplaceFile(At("quest.erm"), "x"));
  // The missing target passes the attribute test, and creating the temporary file then fails
  // because its folder does not exist.
  EXPECT_EQ(WriteStatus::CreateFailed, Win32ReplaceFile(At("missing\\quest.erm"), "x"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List());
}

TEST_F(Win32Files, LeavesAReadOnlyOutput) {
  Write("quest.erm", "old");
  ASSERT_TRUE(SetFileAttributesA(At("quest.erm").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(WriteStatus::CreateFailed, Win32ReplaceFile(At("quest.erm"), "new"));
  // DeleteFileA refuses a read-only file, so without this reset TearDown could not remove it.
  ASSERT_TRUE(SetFileAttributesA(At("quest.erm").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ("old", Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List());
}

TEST_F(Win32Files, StreamsPiecesAndDropsAnUncommittedFile) {
  Write("quest.erm", "old");
  {
    // The inner scope destroys the replacement without a commit, and its destructor deletes the
    // temporary file.
    const auto file = Win32BeginReplacement(At("quest.erm"));
    file->Write("new ");
    file->Write("pieces");
    EXPECT_EQ(2u, List().size());  // the old output and the temporary file
  }
  EXPECT_EQ("old", Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List());
  const auto file = Win32BeginReplacement(At("quest.erm"));
  file->Write("new ");
  file->Write("pieces");
  EXPECT_EQ(WriteStatus::Ok, file->Commit());
  EXPECT_EQ("new pieces", Read("quest.erm"));
  // The object is still alive here, so the temporary name is gone through the rename in Commit,
  // not through the destructor.
  EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List());
}

TEST_F(Win32Files, RemovesOnlyTemporariesOfRunsThatAreGone) {
  Write("quest.erm", "old");
  const std::string running = ".varnel-" + std::to_string(GetCurrentProcessId()) + "-3.tmp";
  // In order: process number 0 stands for no process, the ending is wrong, the second number is
  // missing, a letter stands among the digits, and the last belongs to this very process. Its 3
  // leaves number 0 free for the replacement's own temporary file.
  const std::vector<std::string> kept = {".varnel-0-0.tmp", ".varnel-4000000-0.tmp.bak", ".varnel-4000000.tmp",
                                         ".varnel-4x-0.tmp", running};
  Write(".varnel-4000000-0.tmp", "left by a killed run");  // no such process
  for (const std::string& name : kept) Write(name, "not to be removed");
  EXPECT_EQ(WriteStatus::Ok, Win32ReplaceFile(At("quest.erm"), "new"));
  EXPECT_EQ("new", Read("quest.erm"));
  std::vector<std::string> expected = kept;
  expected.push_back("quest.erm");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, List());
}

TEST_F(Win32Files, WaitsBrieflyForAProgramHoldingTheOutput) {
  Write("quest.erm", "old");
  const HANDLE holder = Hold("quest.erm", GENERIC_READ, 0);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  // The holder lets go after about 300 ms, well within the 2000 ms during which MoveOver retries
  // every 50 ms. The checks before the join are EXPECT, since leaving the test with a joinable
  // thread would end the process.
  std::thread release([holder] {
    Sleep(300);
    CloseHandle(holder);
  });
  EXPECT_EQ(WriteStatus::Ok, Win32ReplaceFile(At("quest.erm"), "new"));
  release.join();
  EXPECT_EQ("new", Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List());
}

TEST_F(Win32Files, KeepsTheOldOutputWhenTheHolderStays) {
  Write("quest.erm", "old");
  // Sharing for reading does not permit replacement, so each move fails until the patience runs
  // out.
  const HANDLE holder = Hold("quest.erm", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(WriteStatus::WriteFailed, Win32ReplaceFile(At("quest.erm"), "new"));
  // The wait should take about two seconds; the wide bound allows for a slow machine.
  EXPECT_LT(GetTickCount64() - start, 10000u);
  CloseHandle(holder);
  EXPECT_EQ("old", Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List());
}

TEST(Win32Message, ConvertsTextAndPathsEachByItsCodePage) {
  static constexpr Cp1251Literal kHead = u8"Файл \"";
  Message message(kHead);
  // The length 6 counts the quote, the space, 0x98, CR, LF and 0xB9.
  message.Path("caf\xE9\\\xEA\xE2.erm").Text(std::string_view("\" \x98\r\n\xB9", 6));
  // The texts are Windows-1251 whatever the system; 0x98 has no character.
  EXPECT_EQ(L"Файл \"caf\u00E9\\\u00EA\u00E2.erm\" \uFFFD\r\n№", MessageForBox(message, 1252));
  // The same path bytes read differently: 0xE9 is é in code page 1252 and й in 1251. The text byte
  // 0xB9 stays № in both, as texts ignore the argument.
  EXPECT_EQ(L"Файл \"caf\u0439\\\u043A\u0432.erm\" \uFFFD\r\n№", MessageForBox(message, 1251));
}

}  // namespace
}  // namespace varnel
