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
// Names are written in UTF-8 and reach the system as UTF-16.
class Win32Files : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    // GetTempPathW ends the path with a backslash, so the folder name is appended without a
    // separator.
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, temp));
    dir_ = std::wstring(temp) + L"varnel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           NativePath::FromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).Native();
    // CreateDirectoryW also fails when the folder exists, so a test starts only in an empty folder
    // of its own. The process number and the test name together keep runs going on at the same
    // time apart.
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
  }
  void TearDown() override { RemoveTree(dir_); }

  // Works depth first, because RemoveDirectoryW takes only an empty folder. dir comes without a
  // trailing separator.
  static void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(Win32FilePath(dir + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        // Each folder lists itself and its parent; going down into either would leave the tree or
        // never end.
        if (name == L"." || name == L"..") continue;
        const std::wstring path = Win32FilePath(dir + L"\\" + name);
        // DeleteFileW refuses a read-only file, and a test that stops halfway may leave one.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          // The path goes down without the prefix, so every level measures its own full length and
          // gets "\\?\" only where it needs it.
          RemoveTree(dir + L"\\" + name);
        } else {
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(search, &entry));
      // The search holds the folder open, and a folder goes only when its last handle is closed,
      // so this must come before RemoveDirectoryW.
      FindClose(search);
    }
    RemoveDirectoryW(Win32FilePath(dir).c_str());
  }

  // The name may contain backslashes and so lead into a folder below. The result has no long-path
  // prefix, which leaves adding it to the functions under test.
  NativePath At(const std::string& name) const {
    return NativePath(dir_ + L"\\" + NativePath::FromUtf8(name).Native());
  }
  // For the system calls the tests make themselves; without the prefix the helpers would fail on
  // the paths of over 300 units.
  std::wstring Wide(const std::string& name) const { return Win32FilePath(At(name).Native()); }

  // CREATE_ALWAYS cuts an existing file to nothing first, so a test may write the same name again.
  // A failed ASSERT here ends only this helper, not the test that called it.
  void Write(const std::string& name, const std::string& bytes) const {
    const HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << name;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }

  // CreateDirectoryW makes only the last folder of a path, so callers make the parents first.
  void MakeFolder(const std::string& name) const { ASSERT_TRUE(CreateDirectoryW(Wide(name).c_str(), nullptr)) << name; }

  // Reads through the loader under test. Any status but Ok gives the marker text, Empty included,
  // so an empty output has to be checked with SizeOf instead.
  std::string Read(const std::string& name) const {
    LoadedFile file;
    if (Win32LoadFile(At(name), file) != LoadStatus::Ok) return "<unreadable>";
    return std::string(file.Data.get(), static_cast<std::size_t>(file.Size));
  }

  // Asks for the size without loading, so it also tells an empty file (0) from a missing one (-1).
  LONGLONG SizeOf(const std::string& name) const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Wide(name).c_str(), GetFileExInfoStandard, &data)) return -1;
    // Widened before the shift, as a 32-bit value cannot be shifted by 32. High 1 and low 5 give
    // 0x100000005.
    return static_cast<LONGLONG>((ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
  }

  // A missing file gives INVALID_FILE_ATTRIBUTES, which has every bit set, so a mask applied to it
  // finds any attribute.
  DWORD AttributesOf(const std::string& name) const { return GetFileAttributesW(Wide(name).c_str()); }

  // Names in the folder (or one below it), sorted, in UTF-8: a temporary
  // file left behind shows here.
  std::vector<std::string> List(const std::string& folder = "") const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    const std::wstring pattern = folder.empty() ? dir_ + L"\\*" : At(folder).Native() + L"\\*";
    const HANDLE search = FindFirstFileW(Win32FilePath(pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = NativePath(entry.cFileName).Utf8();
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // The order of a search depends on the file system; sorted, the list can be compared with a
    // fixed one.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Opens a file as another program would hold it.
  HANDLE Hold(const std::string& name, DWORD access, DWORD share) const {
    // The share mode says what others may still do while the handle is open. The caller closes the
    // handle; until then it can also keep TearDown from removing the file.
    return CreateFileW(Wide(name).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  }

  std::wstring dir_;
};

TEST_F(Win32Files, ExistenceMeansAFile) {
  Write("quest.txt", "x");
  MakeFolder("folder.txt");
  EXPECT_TRUE(Win32FileExists(At("quest.txt")));
  // The system matches names without regard to case.
  EXPECT_TRUE(Win32FileExists(At("QUEST.TXT")));
  EXPECT_FALSE(Win32FileExists(At("folder.txt")));
  EXPECT_FALSE(Win32FileExists(At("missing.txt")));
}

TEST_F(Win32Files, LoadsWholeFilesThatOthersMayOnlyRead) {
  // The length is given because of the NUL: taken as a C string, the text would end after "!!VR",
  // 4 bytes instead of 8.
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
  // This writer shares both reading and writing, so the refusal comes from the loader's own share
  // mode, which does not put up with a handle open for writing.
  const HANDLE writer = Hold("quest.erm", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_EQ(LoadStatus::OpenFailed, Win32LoadFile(At("quest.erm"), file));
  CloseHandle(writer);
}

TEST_F(Win32Files, RefusesFilesOfTwoGibibytes) {
  // Sparse: only the size is set, nothing is written.
  for (const LONGLONG size : {LONGLONG{0x7FFFFFFF} + 1, LONGLONG{0x100000005}}) {
    const HANDLE file = CreateFileW(Wide("huge.erm").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    LARGE_INTEGER end;
    end.QuadPart = size;
    // SetEndOfFile cuts or extends the file at the current position, so the pointer has to move
    // first.
    ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
    LoadedFile loaded;
    // The two sizes meet different checks. 0x80000000 has a high half of 0 and a low half just
    // above INT32_MAX; 0x100000005 has a low half of 5 and would pass for a five-byte file if the
    // high half were not looked at.
    EXPECT_EQ(LoadStatus::ReadFailed, Win32LoadFile(At("huge.erm"), loaded)) << size;
  }
}

TEST_F(Win32Files, SameFileComparesIdentityNotSpelling) {
  Write("quest.erm", "a");
  // The same content as the other file, so that equal bytes cannot pass for the same file.
  Write("other.erm", "a");
  EXPECT_TRUE(Win32SameFile(At("quest.erm"), At("quest.erm")));
  EXPECT_TRUE(Win32SameFile(At("quest.erm"), NativePath(dir_ + L"/./QUEST.ERM")));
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
  // Shorter than the output before it, so a tail of the old bytes would show if the file were
  // overwritten in place.
  EXPECT_EQ(WriteStatus::Ok, Win32ReplaceFile(At("quest.erm"), "short"));
  EXPECT_EQ("short", Read("quest.erm"));
  // With no bytes WriteAll never calls WriteFile; the temporary file is moved into place as it was
  // created.
  EXPECT_EQ(WriteStatus::Ok, Win32ReplaceFile(At("empty.erm"), ""));
  EXPECT_EQ(0, SizeOf("empty.erm"));
  EXPECT_EQ((std::vector<std::string>{"empty.erm", "quest.erm"}), List());
}

TEST_F(Win32Files, CannotCreateWhereNoFileCanBe) {
  MakeFolder("quest.erm");
  // The constructor sees the directory attribute and stops before it makes a temporary file.
  EXPECT_EQ(WriteStatus::CreateFailed, Win32ReplaceFile(At("quest.erm"), "x"));
  // Here the temporary file itself cannot be created. The error is not ERROR_FILE_EXISTS, so the
  // first attempt is also the last.
  EXPECT_EQ(WriteStatus::CreateFailed, Win32ReplaceFile(At("missing\\quest.erm"), "x"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List());
}

TEST_F(Win32Files, LeavesAReadOnlyOutput) {
  Write("quest.erm", "old");
  ASSERT_TRUE(SetFileAttributesW(Wide("quest.erm").c_str(), FILE_ATTRIBUTE_READONLY));
  // The constructor sets CreateFailed at the read-only attribute; Write then does nothing and
  // Commit returns that status.
  EXPECT_EQ(WriteStatus::CreateFailed, Win32ReplaceFile(At("quest.erm"), "new"));
  ASSERT_TRUE(SetFileAttributesW(Wide("quest.erm").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ("old", Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List());
}

TEST_F(Win32Files, StreamsPiecesAndDropsAnUncommittedFile) {
  Write("quest.erm", "old");
  {
    // Leaving the block without Commit runs the destructor, which closes the handle and deletes
    // the temporary file.
    const auto file = Win32BeginReplacement(At("quest.erm"));
    file->Write("new ");
    file->Write("pieces");
    const std::vector<std::string> names = List();
    // An ASSERT, since the next check indexes the list. "." sorts before "q", so names[0] is the
    // temporary file.
    ASSERT_EQ(2u, names.size());  // the old output and the temporary file
    // What a killed run would leave stays out of sight.
    EXPECT_NE(0u, AttributesOf(names[0]) & FILE_ATTRIBUTE_HIDDEN) << names[0];
  }
  EXPECT_EQ("old", Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List());
  const auto file = Win32BeginReplacement(At("quest.erm"));
  file->Write("new ");
  file->Write("pieces");
  EXPECT_EQ(WriteStatus::Ok, file->Commit());
  // The replacement object is still alive, but Commit has closed its unshared handle, so the file
  // can be read. It has also cleared temp_, so the destructor will delete nothing.
  EXPECT_EQ("new pieces", Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List());
  EXPECT_EQ(0u, AttributesOf("quest.erm") & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(Win32Files, RemovesOnlyTemporariesOfRunsThatAreGone) {
  Write("quest.erm", "old");
  // The number 3 keeps clear of the replacement below, which runs in this same process and tries
  // number 0 first.
  const std::string running = ".varnel-" + std::to_string(GetCurrentProcessId()) + "-3.tmp";
  // In order: process 0, which is also the answer for a foreign name; a wrong ending; no second
  // dash; a letter in the process number; and a process that still runs.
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
  // Shares nothing, so the move is refused until the thread closes the handle after 300 ms.
  // MoveOver tries again every 50 ms for up to 2000 ms, which leaves ample room.
  const HANDLE holder = Hold("quest.erm", GENERIC_READ, 0);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  std::thread release([holder] {
    Sleep(300);
    CloseHandle(holder);
  });
  EXPECT_EQ(WriteStatus::Ok, Win32ReplaceFile(At("quest.erm"), "new"));
  // Only EXPECT stands between the thread's start and this join, so it is reached even after a
  // failed check; destroying a thread not yet joined would end the process.
  release.join();
  EXPECT_EQ("new", Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List());
}

TEST_F(Win32Files, KeepsTheOldOutputWhenTheHolderStays) {
  // Whatever the holder shares, the cause is told as its own.
  for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    Write("quest.erm", "old");
    const HANDLE holder = Hold("quest.erm", GENERIC_READ, share);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    const ULONGLONG start = GetTickCount64();
    // None of the three modes shares deletion, so the probe in InUseByAnother meets a sharing
    // violation and the answer is Held, not WriteFailed.
    EXPECT_EQ(WriteStatus::Held, Win32ReplaceFile(At("quest.erm"), "new")) << share;
    // Well above the 2000 ms of patience, to allow for a slow machine, yet it still catches a wait
    // without end.
    EXPECT_LT(GetTickCount64() - start, 10000u);
    // Closed before the reading below, which the holder that shares nothing would refuse.
    CloseHandle(holder);
    EXPECT_EQ("old", Read("quest.erm")) << share;
    EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List()) << share;
  }
}

TEST_F(Win32Files, NamesTheCodePageCannotHoldAreTheirOwnFiles) {
  // Each name beside its look-alike in the code page: the one asked for is
  // the one read, compared and replaced.
  const struct {
    std::string name, look_alike;
  } cases[] = {
      {"Ü\\quest.erm", "U\\quest.erm"},
      {"çà.erm", "ca.erm"},
      {"Αθηνά.erm", ""},  // "?" in the code page: no file can have its look-alike name
      {"😀.erm", ""},
      {"quest．erm", "quest.erm"},
      {"a＼b.erm", "a\\b.erm"},
  };
  MakeFolder("Ü");
  MakeFolder("U");
  // The folder for the last look-alike: with a true backslash "a\b.erm" is a file b.erm in a,
  // while the full-width sign is part of a single name.
  MakeFolder("a");
  for (const auto& c : cases) {
    Write(c.name, "mine");
    // Written second, so if both names led to one file, the reading below would find "look-alike"
    // instead of "mine".
    if (!c.look_alike.empty()) Write(c.look_alike, "look-alike");
    EXPECT_TRUE(Win32FileExists(At(c.name))) << c.name;
    EXPECT_EQ("mine", Read(c.name)) << c.name;
    EXPECT_TRUE(Win32SameFile(At(c.name), At(c.name))) << c.name;
    EXPECT_EQ(WriteStatus::Ok, Win32ReplaceFile(At(c.name), "new")) << c.name;
    EXPECT_EQ("new", Read(c.name)) << c.name;
    if (c.look_alike.empty()) continue;
    EXPECT_FALSE(Win32SameFile(At(c.name), At(c.look_alike))) << c.name;
    // Checked after the replacement, which must not have touched the other file.
    EXPECT_EQ("look-alike", Read(c.look_alike)) << c.name;
  }
}

TEST_F(Win32Files, PathsLongerThanTheClassicLimit) {
  // Five folders of 60 letters: the file's full path is over 300 units.
  std::string folder;
  for (char letter = 'a'; letter < 'f'; ++letter) {
    folder += (folder.empty() ? "" : "\\") + std::string(60, letter);
    // One level at a time, from the top down; the deeper ones already need the prefix to be made.
    MakeFolder(folder);
  }
  const std::string script = folder + "\\quest.erm";
  // The part below the test folder alone has 5 * 60 letters, 4 separators and 10 units for
  // "\quest.erm", 314 in all, so this holds however short the temporary folder's path is.
  ASSERT_GT(At(script).Native().size(), 300u);
  Write(script, "mine");
  // The second spelling already has its prefix, which Win32FilePath must leave alone rather than
  // add another.
  for (const NativePath& path : {At(script), NativePath(L"\\\\?\\" + At(script).Native())}) {
    EXPECT_TRUE(Win32FileExists(path));
    LoadedFile file;
    EXPECT_EQ(LoadStatus::Ok, Win32LoadFile(path, file));
    EXPECT_TRUE(Win32SameFile(path, At(script)));
    EXPECT_EQ(WriteStatus::Ok, Win32ReplaceFile(path, "new"));
    EXPECT_EQ("new", Read(script));
    EXPECT_EQ((std::vector<std::string>{"quest.erm"}), List(folder));
  }
}

TEST(Win32Message, ShowsTextsByOurTableAndPathsAsTheyAre) {
  static constexpr Cp1251Literal kHead = u8"Файл \"";
  Message message(kHead);
  // 0xB9 is the numero sign in Windows-1251. The emoji in the path is two UTF-16 units, which pass
  // through AppendShown one by one and must come out unchanged.
  message.Path("café\\Αθηνά😀.erm").Text(std::string_view("\" \x98\r\n\xB9", 6));
  // The texts are Windows-1251 whatever the system; 0x98 has no character.
  EXPECT_EQ(L"Файл \"caf\u00E9\\\u0391\u03B8\u03B7\u03BD\u03AC\U0001F600.erm\" \uFFFD\r\n№", MessageForBox(message));
}

TEST(Win32Message, ShowsControlCharactersAsTheirPictures) {
  static constexpr Cp1251Literal kText = u8"Переменной $GO";
  static constexpr Cp1251Literal kRest = u8"LD$ не существует!\r\nОшибка в строке №3";
  const struct {
    const char* what;
    Message message;
    std::wstring shown;
  } cases[] = {
      {"a NUL in a name does not end the text", Message(kText).Text(std::string_view("\0", 1)).Text(kRest),
       L"Переменной $GO\u2400LD$ не существует!\r\nОшибка в строке №3"},
      {"lone CR, ESC, DEL; TAB and LF stay", Message("a\rb\x1b\x7f\tc\nd"), L"a\u240Db\u241B\u2421\tc\nd"},
      {"controls in a path, a C1 one too", Message().Path("q\x01\u0085.erm"), L"q\u2401\uFFFD.erm"},
      {"CR LF across two pieces", Message().Path("q\r").Text("\nx"), L"q\r\nx"},
  };
  // The last case holds because MessageForBox joins the pieces before it looks for CR LF; scanned
  // piece by piece, the CR ending the path would count as a lone one and become U+240D.
  for (const auto& c : cases) EXPECT_EQ(c.shown, MessageForBox(c.message)) << c.what;
}

TEST(Win32FilePath, PrefixesOnlyWhatTheClassicLimitCannotHold) {
  // Longer by itself than the 259 units that fit the classic limit, whatever stands before it.
  const std::wstring long_name(300, L'a');
  const struct {
    std::wstring path, expected;
  } cases[] = {
      {L"quest.erm", L"quest.erm"},
      {L"..\\quest.erm", L"..\\quest.erm"},
      {L"C:/mods/./src/../quest.erm", L"C:/mods/./src/../quest.erm"},
      {L"C:\\" + long_name + L"\\quest.erm", L"\\\\?\\C:\\" + long_name + L"\\quest.erm"},
      // The prefix turns off the system's own cleaning, so it is done first.
      {L"C:/mods/./src/../" + long_name + L".erm", L"\\\\?\\C:\\mods\\" + long_name + L".erm"},
      {L"\\\\server\\share\\" + long_name, L"\\\\?\\UNC\\server\\share\\" + long_name},
      {L"\\\\?\\C:\\" + long_name, L"\\\\?\\C:\\" + long_name},
      {L"\\\\?\\C:\\short", L"\\\\?\\C:\\short"},
  };
  // No file need exist, as GetFullPathNameW works on the text alone. Relative names are measured
  // from the current folder, so the short ones stay as written only while their full form fits in
  // 259 units.
  for (const auto& c : cases) EXPECT_EQ(c.expected, Win32FilePath(c.path)) << NativePath(c.path).Utf8();
}

}  // namespace
}  // namespace varnel
