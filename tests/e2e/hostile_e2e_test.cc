// The built compiler against hostile files, places and moments: broken,
// binary and enormous inputs, inputs that are no files, outputs that cannot
// be written, runs that compete or are killed. Every failure is a message and
// exit status 1, and the old output survives byte for byte.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <regex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "harness.h"
#include "sound_samples.h"

namespace varnel::e2e {
namespace {

const std::string kOld = "old output\r\n";

// Reserves the full size before appending, so the expected outputs of many megabytes are built
// without regrowing the string. Zero times gives an empty string.
std::string Repeat(std::string_view text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// A parse error as the terminal shows it.
std::string TxtError(std::string_view text, int line) {
  // Builds the header line, the text and the line number, counted from 1. The text may hold line
  // ends of its own, as the two-line messages about a missing constant value do.
  return "| Ошибка в *.TXT файле |\n" + std::string(text) + "\nОшибка в строке №" + std::to_string(line) + "\n";
}
// The header does not simply follow the file at fault: an unclosed constant reference in the
// script is expected under the TXT header, so those cases call TxtError, while faulty variables
// and local declarations in a script use this one.
std::string ErmError(std::string_view text, int line) {
  return "| Ошибка в *.ERM файле |\n" + std::string(text) + "\nОшибка в строке №" + std::to_string(line) + "\n";
}

// A mod folder: quest.txt and quest.erm in src/, an older output beside it.
struct Mod : Sandbox {
  Mod(std::string_view declarations, std::string_view script) {
    Write("src/quest.txt", declarations);
    Write("src/quest.erm", script);
    // The old output is there before any run, so a success has to replace it and a refusal has to
    // leave it. A test of a first output must remove it, as ModeOfTheOutput does.
    Write("quest.erm", kOld);
  }
  // Runs in src/ with a relative name, since the output goes into the parent of the working
  // directory: src/quest.erm is read and quest.erm beside src/ is written.
  Outcome Compile() const { return RunCompiler(src(), {"quest.erm"}); }
};

// The run failed with exactly this message and changed nothing.
void ExpectRefused(const Sandbox& box, const Outcome& outcome, const std::string& message) {
  // The message is compared whole, so extra output before or after it fails the test as well. The
  // box must have been seeded with kOld, as Mod does, and must hold nothing besides quest.erm and
  // src.
  EXPECT_EQ(message, outcome.message);
  EXPECT_EQ(1, outcome.status);
  EXPECT_EQ(kOld, box.Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), box.List("."));  // no temporary file left
}

// Declarations and script in, either a message or an output out; each ASCII
// or Windows-1251 bytes, the message as the terminal shows it.
struct Case {
  // An empty message means that the run must succeed, and then output is compared; with a message,
  // output is ignored and left empty in the tables. A success with an empty translation is
  // therefore written with both fields empty.
  std::string label, declarations, script, message, output;
};

void Check(const Case& c) {
  SCOPED_TRACE(c.label);
  Mod mod(c.declarations, c.script);
  const Outcome outcome = mod.Compile();
  if (!c.message.empty()) {
    ExpectRefused(mod, outcome, c.message);
    return;
  }
  EXPECT_EQ("", outcome.message);
  EXPECT_EQ(0, outcome.status);
  // A plain comparison inside EXPECT_TRUE, because EXPECT_EQ would print both strings on a
  // mismatch, and some outputs here are 16 MiB long.
  EXPECT_TRUE(mod.Read("quest.erm") == c.output) << "the output differs";
  EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), mod.List("."));
}

TEST(Hostile, BinaryGarbage) {
  // 64 KiB of noise without the five special bytes passes through unchanged,
  // NUL, CR, 0x98 and every other byte included.
  std::mt19937 noise(8);
  std::string garbage(65536, '\0');
  for (char& c : garbage) {
    c = static_cast<char>(noise() & 0xFF);
    // All five special characters are ASCII, so flipping the top bit yields a byte that is not
    // special: '$' is 0x24 and becomes 0xA4. Without this the noise would open references and
    // declarations, and could not be expected to pass through unchanged.
    if (std::string_view("$@(~`").find(c) != std::string_view::npos) c = static_cast<char>(c ^ 0x80);
  }
  // The length is given because the literal holds NULs; without it the string would end after the
  // first 8 bytes. The 20 bytes are an 8-byte signature, a 4-byte length, IHDR and 4 bytes of
  // width.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
  const std::string elf = std::string(
                              "\x7f"
                              "ELF\x02\x01\x01",
                              7) +
                          std::string(57, '\0');
  const Case cases[] = {
      {"noise as the script", "X = v1\r\n", garbage, "", garbage},
      {"a picture as the declarations", png, "x",
       TxtError("Некорректный символ \"Конец строки\" прервал описание переменной!", 1), ""},
      {"a program as the declarations", elf, "x", TxtError("Неожиданный конец объявления переменной!", 1), ""},
      {"a picture as the script", "X = v1\r\n", png + "$", ErmError("Неожиданный конец переменной!", 3), ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Hostile, NulBytes) {
  using namespace std::string_literals;
  const Case cases[] = {
      {"in names", "A\0B = v7\r\n(C\0D) = 'x'\r\n"s, "$A\0B$ @a\0b@ (c\0d)"s, "", "v7 7 x"},
      {"in values", "(C) = 'ab\0cd'\r\nX = v1\0\r\n"s, "(C)$X$", "", "abv1"},
      {"in plain text", "X = v1", "a\0b\r\n\0"s, "", "a\0b\r\n\0"s},
      // The terminal and the message box show the NUL as a picture, so the
      // whole message arrives.
      {"in an unknown name", "X = v1\r\n", "\n$A\0B$"s, ErmError("Переменной $A␀B$ не существует!", 2), ""},
      {"inside a number", "X = v\0001\r\n"s, "x", TxtError("Некорректное значение переменной $X$ !", 1), ""},
      {"inside a local number", "X = v1", "~L = y\0002\n"s, ErmError("Некорректное значение переменной $L$ !", 1), ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Hostile, TheByte0x98) {
  // The two checks that succeed come before the Wine skip, so they run on both platforms; what
  // follows depends on how a message is shown.
  Check({"in plain text", "X = v1", "\x98\x98\n", "", "\x98\x98\n"});
  Check({"in names", "\x98 = v1\r\n(\x98) = 'c'\r\n", "$\x98$(\x98)", "", "v1c"});
  if (UnderWine()) GTEST_SKIP() << "how the message box text reaches the terminal is the runner's matter";
  // Windows-1251 has no character there: the terminal shows U+FFFD.
  Check({"in a message", "X = v1", "$\x98$", ErmError("Переменной $\xEF\xBF\xBD$ не существует!", 1), ""});
  // A Linux file name that is not UTF-8 shows U+FFFD for its bad bytes.
  Sandbox box;
  // The box holds neither file. The argument names the script, yet the message names the .txt made
  // from it, so the bad byte has to survive the change of extension and be replaced when the path
  // is shown.
  EXPECT_EQ("Указанный файл не существует! (q\uFFFD.txt).\n", RunCompiler(box.src(), {"q\x98.erm"}).message);
}

// Nothing of a script or a path can steer the terminal: control bytes are
// shown as their pictures, bytes of a path that are not UTF-8 as U+FFFD. The
// Windows message box shows the pictures too.
TEST(Hostile, TerminalSafety) {
  const Case cases[] = {
      {"ESC in a constant's name", "X = v1", "(\x1b[2J)", "Константы (␛[2J) не существует!\nОшибка в строке №1\n", ""},
      {"ESC and BEL in a variable's name", "X = v1", "$\x1b]0;\a$", ErmError("Переменной $␛]0;␇$ не существует!", 1),
       ""},
      {"a lone CR and DEL", "X = v1", "$A\rB\x7f$", ErmError("Переменной $A␍B␡$ не существует!", 1), ""},
      {"a tab stays", "X = v1", "$A\tB$", ErmError("Переменной $A\tB$ не существует!", 1), ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Hostile, TerminalSafetyOfPaths) {
  if (UnderWine()) GTEST_SKIP() << "Linux file names are bytes";
  const struct {
    std::string label, argument, path;  // the path as shown
  } paths[] = {
      {"ESC in a path", "\x1b[2J\x1b]0;x\a.erm", "␛[2J␛]0;x␇.txt"},
      {"bytes that are not UTF-8", "bad\xff\xfe.erm", "bad\uFFFD\uFFFD.txt"},
      {"a cut sequence", "cut\xE2\x82.erm", "cut\uFFFD.txt"},
      {"a C1 control",
       "c1\xC2\x9B"
       "2J.erm",
       "c1\uFFFD"
       "2J.txt"},
      {"UTF-8 stays", "Квест 😀.erm", "Квест 😀.txt"},
  };
  for (const auto& c : paths) {
    SCOPED_TRACE(c.label);
    Sandbox box;
    const Outcome outcome = RunCompiler(box.src(), {c.argument});
    EXPECT_EQ("Указанный файл не существует! (" + c.path + ").\n", outcome.message);
    EXPECT_EQ(1, outcome.status);
  }
}

TEST(Hostile, SixteenMebibyteLineWithoutLineEnd) {
  const std::string letters(16 << 20, 'A');
  const std::string digits(16 << 20, '1');
  const Case cases[] = {
      {"plain text", "X = v1", letters, "", letters},
      {"a variable reference", "X = v1", "$" + letters, ErmError("Неожиданный конец переменной!", 1), ""},
      {"a variable reference after it", "X = v1", letters + "$X", ErmError("Неожиданный конец переменной!", 1), ""},
      {"a constant reference", "X = v1", "(" + letters, TxtError("Неожиданный конец константы!", 1), ""},
      {"a local name", "X = v1", "~" + letters, ErmError("Неожиданный конец объявления переменной!", 1), ""},
      {"a local value", "X = v1", "~L = v" + digits, ErmError("Некорректное значение переменной $L$ !", 1), ""},
      {"a comment", ";" + letters, "x", "", "x"},
      {"a constant value", "(C) = '" + letters, "x",
       TxtError("Неожиданный конец объявления константы (C) !\nНе указано её значение!", 1), ""},
      {"a variable name", letters, "x", TxtError("Неожиданный конец объявления переменной!", 1), ""},
      {"a variable value", "X = v" + digits, "x", TxtError("Некорректное значение переменной $X$ !", 1), ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Hostile, ConstructCutOffByTheEndOfTheFile) {
  const std::string declarations = "X = v1\r\n(C) = 'c'\r\n";
  const std::string unexpected_constant = "Неожиданный конец объявления константы";
  const Case cases[] = {
      {"(", "(", "x", TxtError(unexpected_constant + "!", 1), ""},
      {"(C", "(C", "x", TxtError(unexpected_constant + "!", 1), ""},
      {"(C)", "(C)", "x", TxtError(unexpected_constant + "!", 1), ""},
      {"(C) =", "(C) =", "x", TxtError(unexpected_constant + " (C) !", 1), ""},
      {"(C) = '", "(C) = '", "x", TxtError(unexpected_constant + " (C) !\nНе указано её значение!", 1), ""},
      {"(C) = 'abc", "(C) = 'abc", "x", TxtError(unexpected_constant + " (C) !\nНе указано её значение!", 1), ""},
      {"second line (", "X = v1\r\n(", "x", TxtError(unexpected_constant + "!", 2), ""},
      {"X", "X", "x", TxtError("Неожиданный конец объявления переменной!", 1), ""},
      {"X =", "X =", "x", TxtError("Неожиданный конец объявления переменной $X$ !", 1), ""},
      {"X = v", "X = v", "x", TxtError("Некорректное значение переменной $X$ !", 1), ""},
      {";", "X = v1\r\n;", "x", "", "x"},
      {"$", declarations, "a\n$", ErmError("Неожиданный конец переменной!", 2), ""},
      {"@X", declarations, "a\n@X", ErmError("Неожиданный конец переменной!", 2), ""},
      {"$X[1", declarations, "a\n$X[1", ErmError("Неожиданный конец переменной!", 2), ""},
      {"script (", declarations, "a\n(", TxtError("Неожиданный конец константы!", 2), ""},
      {"script (C", declarations, "a\n(C", TxtError("Неожиданный конец константы!", 2), ""},
      {"~", declarations, "a\n~", ErmError("Неожиданный конец объявления переменной!", 2), ""},
      {"~L", declarations, "a\n~L", ErmError("Неожиданный конец объявления переменной!", 2), ""},
      {"~L =", declarations, "a\n~L =", ErmError("Неожиданный конец объявления переменной $L$ !", 2), ""},
      {"~L = v", declarations, "a\n~L = v", ErmError("Некорректное значение переменной $L$ !", 2), ""},
      {"~L = v5", declarations, "a\n~L = v5", "", "a\n"},
      {"~~", declarations, "a\n~~", "", "a\n"},
      {"grave accent", declarations, "a\n`", "", "a\n"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Hostile, HundredThousandBracketsAndParentheses) {
  // A parser that went one call deeper per bracket would need 100 000 frames here. Repeat gets n /
  // 4 because its unit holds four brackets of each kind, which again makes n of each.
  const std::size_t n = 100000;
  const std::string open_brackets(n, '['), open_parens(n, '('), close_parens(n, ')');
  // Parentheses do not nest: a name runs from the first '(' to the first ')'. Of n opening ones
  // the first starts the reference and n - 1 are the name, which is why the message for the closed
  // case repeats '(' n - 1 times. In a declared name the brackets are no part of the name, so $x$
  // finds it.
  const Case cases[] = {
      {"[ in a variable reference", "X = v1", "$X" + open_brackets + "$",
       ErmError("Отсутствует закрывающая скобка индекса переменной!", 1), ""},
      {"[ as an index", "X = v1", "@X" + open_brackets + "]@", ErmError("Некорректный индекс переменной!", 1), ""},
      {"[ in a declared name", "X" + open_brackets + " = v1\r\n", "$x$", "", "v1"},
      {"[ in plain text", "X = v1", Repeat("[[[[]]]]", n / 4), "", Repeat("[[[[]]]]", n / 4)},
      {"( unclosed", "X = v1", open_parens, TxtError("Неожиданный конец константы!", 1), ""},
      {"( closed", "X = v1", open_parens + close_parens,
       "Константы (" + std::string(n - 1, '(') + ") не существует!\nОшибка в строке №1\n", ""},
      {"( declared", open_parens + ") = 'deep'\r\n", open_parens + ")", "", "deep"},
      {"( in a constant's text", "(C) = '" + open_parens + "'", "(C)", "", open_parens},
  };
  for (const Case& c : cases) Check(c);
}

// --- Linux processes, mounts and permissions ---------------------------------

struct Launch {
  std::filesystem::path cwd;  // empty: the test's own working directory
  // The order of the fields matters. Some tests fill them by position, as in {mod.src(),
  // {"quest.erm"}, false, kLimit}, and designated initialisers must follow the declaration order
  // too, so a new field belongs at the end.
  std::vector<std::string> arguments{"quest.erm"};
  bool as_nobody = false;    // drop root to the user nobody
  rlim_t address_space = 0;  // a limit in bytes; 0 for none
  rlim_t file_size = 0;      // a limit in bytes (ulimit -f); 0 for none
  StandardError standard_error = StandardError::Pipe;
  bool hangup_ignored = false;  // started as nohup starts a program
  // Set in each launch, so the mode of a new output does not depend on the umask of whoever runs
  // the tests.
  mode_t umask = 022;
};

// The compiler itself, started as the launch says.
ProcessLaunch CompilerLaunch(const Launch& launch) {
  const char* compiler = std::getenv("VARNEL_COMPILER");
  if (compiler == nullptr) throw std::runtime_error("VARNEL_COMPILER is not set");
  ProcessLaunch process;
  process.command = {compiler};
  process.command.insert(process.command.end(), launch.arguments.begin(), launch.arguments.end());
  process.cwd = launch.cwd;
  process.standard_error = launch.standard_error;
  // Captured by value, because the Launch is often a temporary and this runs after CompilerLaunch
  // has returned. Limits, umask, ignored signals and user identity all outlast an exec, so what is
  // set here holds for the compiler.
  process.prepare = [launch] {
    if (launch.address_space != 0) {
      const rlimit limit{launch.address_space, launch.address_space};
      setrlimit(RLIMIT_AS, &limit);
    }
    umask(launch.umask);
    if (launch.file_size != 0) {
      const rlimit limit{launch.file_size, launch.file_size};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (launch.hangup_ignored) signal(SIGHUP, SIG_IGN);
    // Groups go first and the user last: once setuid has given up root, the process may no longer
    // change its groups. A test that is not run as root skips this and starts the compiler as the
    // current user.
    if (launch.as_nobody && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      // _exit skips exit handlers and stream buffers inherited from the test process. Status 125
      // is neither 0 nor 1, so a failed drop cannot pass for a result of the compiler.
      _exit(125);
    }
  };
  return process;
}

// A compiler process started without waiting for it.
class Child : public Process {
 public:
  explicit Child(const Launch& launch) : Process(CompilerLaunch(launch)) {}
};

// The temporary Child lives to the end of the full expression, so Wait has returned before it is
// destroyed.
Outcome RunChild(const Launch& launch) { return Child(launch).Wait(); }

// Mounts go into a mount namespace of this test process alone, so nothing
// stays mounted on the machine whatever becomes of the test. "" when
// mounting is allowed, else the reason.
std::string PrivateMountNamespace() {
  // The static makes the attempt once per test process; later callers get the same answer and
  // share the namespace. Processes started afterwards inherit it, so the compiler sees the mounts
  // as well.
  static const std::string refusal = []() -> std::string {
    if (unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    // A new namespace starts as a copy in which mounts may still be shared with the old one.
    // Making the whole tree private stops later mounts from spreading back to the machine, so this
    // has to come before the first Tmpfs.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("making / private: ") + std::strerror(errno);
    }
    return "";
  }();
  return refusal;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, and that
// must be the test itself. The do-while makes it a single statement that takes a semicolon.
#define SKIP_UNLESS_MOUNTS_ALLOWED()                                                      \
  do {                                                                                    \
    if (UnderWine()) GTEST_SKIP() << "mounts are a Linux matter";                         \
    if (const std::string refusal = PrivateMountNamespace(); !refusal.empty()) {          \
      GTEST_SKIP() << "this test mounts a small tmpfs and may not here (needs root with " \
                      "CAP_SYS_ADMIN): "                                                  \
                   << refusal;                                                            \
    }                                                                                     \
  } while (false)

class Tmpfs {
 public:
  Tmpfs(const std::filesystem::path& at, std::string options) : at_(at), options_(std::move(options)) {
    std::filesystem::create_directories(at_);
    // If the mount fails, the constructor throws and the destructor does not run, so nothing that
    // was not mounted gets unmounted.
    if (mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options_.c_str()) != 0) {
      throw std::runtime_error(std::string("mount tmpfs: ") + std::strerror(errno));
    }
  }
  // MNT_DETACH takes the mount out of the tree even while something still uses it. Declare a Tmpfs
  // after its Sandbox: it is then destroyed first, and the folder is an ordinary one again before
  // the box goes.
  ~Tmpfs() { umount2(at_.c_str(), MNT_DETACH); }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  void MakeReadOnly() const {
    // A remount sets the flags anew, so those of the first mount are repeated here with MS_RDONLY
    // added.
    if (mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, options_.c_str()) != 0) {
      throw std::runtime_error(std::string("remount read-only: ") + std::strerror(errno));
    }
  }

 private:
  std::filesystem::path at_;
  std::string options_;
};

TEST(Hostile, InputThatIsNoRegularFile) {
  if (UnderWine()) GTEST_SKIP() << "named pipes, devices and sockets are a Linux matter";
  const std::string read_error = "Возникла ошибка при загрузке файла (quest.txt).\n";
  const struct {
    std::string label, message;
    std::function<bool(const std::filesystem::path&)> make;  // false: not possible here
  } cases[] = {
      {"directory", "Указанный файл не существует! (quest.txt).\n",
       [](const auto& path) { return std::filesystem::create_directory(path); }},
      // Nobody ever writes into it: a blocking open or read would wait forever.
      {"named pipe", read_error, [](const auto& path) { return mkfifo(path.c_str(), 0600) == 0; }},
      {"endless device", read_error, [](const auto& path) { return symlink("/dev/zero", path.c_str()) == 0; }},
      {"empty device", read_error, [](const auto& path) { return symlink("/dev/null", path.c_str()) == 0; }},
      {"device node", read_error,
       [](const auto& path) { return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0; }},
      {"socket", "Не удалось открыть указанный файл (quest.txt).\nФайл заблокирован или уже используется\n",
       [](const auto& path) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // sun_path must also hold the closing NUL, so a path exactly as long as the array is
         // already too long. A deep temporary folder can cause this, and the case is then skipped.
         if (path.string().size() >= sizeof address.sun_path) return false;
         std::strcpy(address.sun_path, path.c_str());
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         // Closing the descriptor does not remove the name that bind made: the socket file stays
         // for the compiler to find.
         close(fd);
         return bound;
       }},
      // Sizes are signed 32-bit counts; a sparse file costs no disk.
      {"2 GiB", read_error,
       [](const auto& path) {
         // The unnamed stream creates the file and closes it at once, and truncate then stretches
         // it. 2147483648 is 2^31, one more than the largest signed 32-bit count, 2147483647.
         std::ofstream{path};
         return truncate(path.c_str(), 2147483648) == 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Mod mod("", "x");
    // The regular file that Mod wrote has to go first, since the calls in the table refuse a name
    // that already exists.
    std::filesystem::remove(mod.src() / "quest.txt");
    if (!c.make(mod.src() / "quest.txt")) {
      std::cout << "not possible here, skipped: " << c.label << " (" << std::strerror(errno) << ")\n";
      continue;
    }
    ExpectRefused(mod, mod.Compile(), c.message);
  }
  // The script as a named pipe, too.
  Mod mod("X = v1", "");
  std::filesystem::remove(mod.src() / "quest.erm");
  ASSERT_EQ(0, mkfifo((mod.src() / "quest.erm").c_str(), 0600));
  ExpectRefused(mod, mod.Compile(), "Возникла ошибка при загрузке файла (quest.erm).\n");
}

TEST(Hostile, OutputDirectoryMissing) {
  if (UnderWine()) GTEST_SKIP() << "a removed working directory is a Linux matter";
  // The output goes into the parent of the working directory; here the
  // working directory and its parent have been removed under the run.
  Sandbox box;
  box.Write("src/quest.txt", "X = v1");
  box.Write("src/quest.erm", "$X$");
  std::filesystem::create_directories(box.root() / "gone/cwd");
  // chdir moves the whole test process, so the old directory is kept open as the way back. It is
  // restored before any expectation on the outcome, and later tests do not start in a removed
  // folder.
  const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(0, chdir((box.root() / "gone/cwd").c_str()));
  // From the inside out, since remove deletes only empty directories. The parent has to go as
  // well, because it is where the output would be created.
  std::filesystem::remove(box.root() / "gone/cwd");
  std::filesystem::remove(box.root() / "gone");
  // The empty cwd leaves the child in the removed directory it inherits. The script is given by
  // its absolute path, since a relative one could not be found from there.
  const Outcome outcome = RunChild({{}, {(box.src() / "quest.erm").string()}});
  ASSERT_EQ(0, fchdir(home));
  close(home);
  EXPECT_EQ("Не могу создать выходной ЕРМ файл скрипта!\n", outcome.message);
  EXPECT_EQ(1, outcome.status);
  EXPECT_EQ((std::vector<std::string>{"src"}), box.List("."));
}

// Whether the user nobody may start the program (its folders may be closed
// to others, as /root usually is).
bool NobodyCanRun(const char* program) {
  // Dropping root cannot be undone, so a forked child does it and reports by its exit status. A
  // failed fork, a failed drop and a child ended by a signal all count as no.
  const pid_t pid = fork();
  if (pid == 0) {
    const bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
    _exit(dropped && access(program, X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Hostile, WriteProtectionOfAUser) {
  if (UnderWine()) GTEST_SKIP() << "permission bits are a Linux matter";
  // Root passes over permission bits, so as root the runs go as nobody.
  if (geteuid() == 0 && !NobodyCanRun(std::getenv("VARNEL_COMPILER"))) {
    GTEST_SKIP() << "the user nobody cannot reach the program under test, so its folders are closed to others";
  }
  // As root, all files are first handed to nobody, so that the permission bits alone cause the
  // refusal and not a foreign owner. The recursive iterator does not return the root folder
  // itself, hence the separate chown. The mode under test is set last.
  const auto protect = [](const Mod& mod, const std::string& relative, std::filesystem::perms perms) {
    if (geteuid() == 0) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(mod.root())) {
        if (lchown(entry.path().c_str(), 65534, 65534) != 0) throw std::runtime_error("lchown");
      }
      if (chown(mod.root().c_str(), 65534, 65534) != 0) throw std::runtime_error("chown");
    }
    std::filesystem::permissions(mod.root() / relative, perms);
  };
  using std::filesystem::perms;
  const std::string cannot_create = "Не могу создать выходной ЕРМ файл скрипта!\n";
  // The read-only output must be refused although its folder is writable, where renaming a new
  // file over it would succeed. With the read-only folder it is the other way round: the old
  // output itself could be written.
  const struct {
    std::string label, relative;
    perms mode;
    std::string message;
  } cases[] = {
      {"read-only output", "quest.erm", perms::owner_read | perms::group_read | perms::others_read, cannot_create},
      {"read-only folder", ".", perms::owner_read | perms::owner_exec, cannot_create},
      {"unreadable declarations", "src/quest.txt", perms::none,
       "Не удалось открыть указанный файл (quest.txt).\nФайл заблокирован или уже используется\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Mod mod("X = v1", "$X$");
    protect(mod, c.relative, c.mode);
    const Outcome outcome = RunChild({mod.src(), {"quest.erm"}, true});
    // Access is given back before anything is compared, because a test that is not run as root
    // could otherwise not read or clean up its own files.
    std::filesystem::permissions(mod.root() / c.relative, perms::owner_all);
    ExpectRefused(mod, outcome, c.message);
  }
}

// The immutable attribute holds for root as well.
class Immutable {
 public:
  explicit Immutable(const std::filesystem::path& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    int flags = 0;
    if (fd_ < 0 || ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) {
      error_ = errno;
      return;
    }
    // The flag is added to those just read, so other attributes of the file stay as they are. The
    // destructor likewise reads them again and clears this one bit.
    flags |= FS_IMMUTABLE_FL;
    set_ = ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    // Means something only when set() is false, since a successful call does not reset errno.
    error_ = errno;
  }
  ~Immutable() {
    int flags = 0;
    if (set_ && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) close(fd_);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool set() const { return set_; }
  int error() const { return error_; }

 private:
  int fd_;
  bool set_ = false;
  int error_ = 0;
};

TEST(Hostile, ImmutableOutputAndFolder) {
  if (UnderWine()) GTEST_SKIP() << "file attributes are a Linux matter";
  for (const std::string relative : {"quest.erm", "."}) {
    SCOPED_TRACE(relative);
    Mod mod("X = v1", "$X$");
    // The lambda limits the life of the guard: the attribute is on during the run and off again
    // before the files are compared and the box is removed. Status -1, which is no exit status,
    // says that it could not be set. The skip follows outside, because GTEST_SKIP returns nothing
    // and cannot stand in a lambda that returns an Outcome.
    const Outcome outcome = [&] {
      const Immutable guard(mod.root() / relative);
      if (!guard.set()) return Outcome{-1, std::strerror(guard.error())};
      return mod.Compile();
    }();
    if (outcome.status == -1)
      GTEST_SKIP() << "this file system or user cannot set the immutable attribute: " << outcome.message;
    ExpectRefused(mod, outcome, "Не могу создать выходной ЕРМ файл скрипта!\n");
  }
}

// A file system that refuses the output, at its creation or in the middle of
// the write: the old output stays, and nothing is left beside it.
TEST(Hostile, FileSystemThatRefusesTheOutput) {
  SKIP_UNLESS_MOUNTS_ALLOWED();
  const struct {
    std::string label, size, declarations, script;
    bool read_only;
    std::string message;
  } cases[] = {
      {"read-only", "1m", "X = v1", "$X$", true, "Не могу создать выходной ЕРМ файл скрипта!\n"},
      // A 1 MiB translation does not fit in 64 KiB.
      {"full during the write", "64k", "(C) = '" + std::string(1024, 'c') + "'", Repeat("(C)", 1024), false,
       "Не удалось записать выходной ЕРМ файл скрипта (../quest.erm).\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Sandbox box;
    const Tmpfs disk(box.root() / "mod", "size=" + c.size);
    box.Write("mod/quest.erm", kOld);
    std::filesystem::create_directory(box.root() / "mod/src");
    box.Write("mod/src/quest.txt", c.declarations);
    box.Write("mod/src/quest.erm", c.script);
    if (c.read_only) disk.MakeReadOnly();
    const Outcome outcome = RunChild({box.root() / "mod/src"});
    EXPECT_EQ(c.message, outcome.message);
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ(kOld, box.Read("mod/quest.erm"));
    EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), box.List("mod"));
  }
}

TEST(Hostile, MemoryLimits) {
  if (UnderWine()) GTEST_SKIP() << "address space limits are a Linux matter";
#ifdef VARNEL_SANITIZED
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space and cannot run under a limit";
#endif
  // 96 MiB lies below both sizes used here, the 128 MiB of output and the 128 MiB of script. It
  // applies to the child alone; the test process holds the whole expected output itself.
  constexpr rlim_t kLimit = 96 << 20;
  {
    SCOPED_TRACE("an output larger than the memory streams to the disk");
    // 64 KiB referenced 2 048 times: 128 MiB of output.
    const std::string value(65536, 'c');
    Mod mod("(C) = '" + value + "'", Repeat("(C)", 2048));
    const Outcome outcome = RunChild({mod.src(), {"quest.erm"}, false, kLimit});
    EXPECT_EQ(0, outcome.status) << outcome.message;
    EXPECT_TRUE(mod.Read("quest.erm") == Repeat(value, 2048));
  }
  {
    SCOPED_TRACE("a script larger than the memory");
    Mod mod("X = v1", "");
    // Sparse: it costs no disk.
    ASSERT_EQ(0, truncate((mod.src() / "quest.erm").c_str(), 128 << 20));
    const Outcome outcome = RunChild({mod.src(), {"quest.erm"}, false, kLimit});
    ExpectRefused(mod, outcome, "Недостаточно памяти для компиляции!\n");
  }
}

TEST(Hostile, FileSizeLimitAndStandardErrorGone) {
  if (UnderWine()) GTEST_SKIP() << "file size limits and standard error descriptors are a Linux matter";
  // 1 MiB of translation against a limit of 100 KiB (ulimit -f 100).
  const std::string large = Repeat("(C)", 1024);
  // By default, a write past this limit raises SIGXFSZ, which ends the process. The expected
  // message and status 1 require that it arrives as an ordinary write error.
  constexpr rlim_t kLimit = 100 << 10;
  // Writing to a pipe without a reader raises SIGPIPE, yet the status must still be 1. With
  // standard error closed, descriptor 2 is free and the next file opened may get it, so a message
  // could land in that file; the check of the old output would show it. $Y$ is an error because
  // only C is declared.
  const struct {
    std::string label, script;
    rlim_t file_size;
    StandardError standard_error;
    std::string message;  // none when standard error is gone
  } cases[] = {
      {"over the file size limit", large, kLimit, StandardError::Pipe,
       "Не удалось записать выходной ЕРМ файл скрипта (../quest.erm).\n"},
      {"over the limit, standard error without a reader", large, kLimit, StandardError::ReaderGone, ""},
      {"an error, standard error without a reader", "$Y$", 0, StandardError::ReaderGone, ""},
      {"an error, standard error closed", "$Y$", 0, StandardError::Closed, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Mod mod("(C) = '" + std::string(1024, 'c') + "'", c.script);
    const Outcome outcome = RunChild({.cwd = mod.src(), .file_size = c.file_size, .standard_error = c.standard_error});
    ExpectRefused(mod, outcome, c.message);
  }
}

// A replaced output keeps the permission bits of the old one; a first output
// gets 0666 less the umask.
TEST(Hostile, ModeOfTheOutput) {
  if (UnderWine()) GTEST_SKIP() << "permission bits are a Linux matter";
  const struct {
    std::string label;
    int old_mode;  // -1: no old output
    mode_t umask, mode;
  } cases[] = {
      {"private old output", 0600, 022, 0600},
      {"old output for the group", 0640, 022, 0640},
      {"executable old output, umask 077", 0755, 077, 0755},
      {"write-only old output", 0200, 022, 0200},
      {"set-user-ID old output: the bit is not carried over", 04755, 022, 0755},
      {"first output, umask 022", -1, 022, 0644},
      {"first output, umask 077", -1, 077, 0600},
      {"first output, umask 002", -1, 002, 0664},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Mod mod("X = v1", "$X$");
    const std::filesystem::path output = mod.root() / "quest.erm";
    if (c.old_mode < 0) {
      std::filesystem::remove(output);
    } else {
      ASSERT_EQ(0, chmod(output.c_str(), static_cast<mode_t>(c.old_mode)));
    }
    const Outcome outcome = RunChild({.cwd = mod.src(), .umask = c.umask});
    EXPECT_EQ("", outcome.message);
    EXPECT_EQ(0, outcome.status);
    struct stat info {};
    ASSERT_EQ(0, stat(output.c_str(), &info));
    // The mask drops the file type but keeps the set-user-ID bit, so 04755 carried over by mistake
    // would be noticed. A mismatch is also printed in octal.
    EXPECT_EQ(c.mode, info.st_mode & 07777) << std::oct << (info.st_mode & 07777);
    EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), mod.List("."));
  }
}

// --- Runs at the same time, runs killed ----------------------------------------

// Each of n runs translates its own script into the same output: 2 MiB of
// lines that name the run.
TEST(Concurrency, RunsWritingTheSameOutput) {
  for (const int runs : {2, 8}) {
    SCOPED_TRACE(runs);
    Sandbox box;
    box.Write("quest.erm", kOld);
    std::vector<std::string> translations;
    for (int i = 0; i < runs; ++i) {
      const std::string folder = "in" + std::to_string(i);
      std::filesystem::create_directory(box.root() / folder);
      box.Write(folder + "/quest.txt", "(RUN) = 'run " + std::to_string(i) + "'\r\n");
      box.Write(folder + "/quest.erm", Repeat("!!IF:M^(RUN) of many^;\n", 1 << 16));
      translations.push_back(Repeat("!!IF:M^run " + std::to_string(i) + " of many^;\n", 1 << 16));
    }
    // Sized before the threads start, so each thread writes an element of its own and no lock is
    // needed. The elements are read after all the threads have been joined.
    std::vector<Outcome> outcomes(static_cast<std::size_t>(runs));
    std::vector<std::thread> threads;
    for (int i = 0; i < runs; ++i) {
      threads.emplace_back([&, i] {
        // The inputs lie in different folders, but all runs share the working directory, and that
        // decides where the output goes: each writes box/quest.erm. The index is captured by value
        // because the loop goes on changing it.
        outcomes[static_cast<std::size_t>(i)] = RunCompiler(box.src(), {"../in" + std::to_string(i) + "/quest.erm"});
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Outcome& outcome : outcomes) {
      EXPECT_EQ(0, outcome.status) << outcome.message;
      EXPECT_EQ("", outcome.message);
    }
    const std::string output = box.Read("quest.erm");
    // Any of the runs may finish last, so any whole translation is right; a mixture of two, a cut
    // one or the old output matches none of them.
    EXPECT_NE(std::find(translations.begin(), translations.end(), output), translations.end())
        << "the output is no single whole translation (" << output.size() << " bytes)";
    // The input folders are listed here as well, so names are tested for the prefix instead of
    // comparing the whole list. rfind with position 0 looks at the start of the name alone.
    for (const std::string& name : box.List(".")) EXPECT_NE(0u, name.rfind(".varnel-", 0)) << name;
  }
}

// Finds a temporary output file in folder that already holds bytes.
std::filesystem::path TemporaryBeingWritten(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::error_code error;
    // A size above zero tells a run that is writing from one that has just created its file.
    if (entry.path().filename().string().rfind(".varnel-", 0) == 0 && entry.file_size(error) > 0) return entry.path();
  }
  return {};
}

// A translation of 256 MiB: the write takes long enough to be caught at it.
constexpr std::size_t kLongReferences = 4096;
// 65535 letters and a line end make 65536 bytes per reference, and 4096 references make 268 435
// 456 bytes. Tests that compute the full size rely on this product.
Mod LongTranslation() { return Mod("(C) = '" + std::string(65535, 'c') + "\n'", Repeat("(C)", kLongReferences)); }

// Waits until the run is writing its temporary file in folder and returns
// its path; empty when the run was not caught at it.
std::filesystem::path CatchWriting(Child& run, const std::filesystem::path& folder) {
  std::filesystem::path temporary;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // Ends when the file is found, when the run is over or after two minutes, so a run that fails
  // early or hangs cannot block the test. The caller must check for an empty path.
  while (temporary.empty() && run.Running() && std::chrono::steady_clock::now() < deadline) {
    temporary = TemporaryBeingWritten(folder);
    if (temporary.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return temporary;
}

TEST(Interrupted, KilledWhileWritingThenRunAgain) {
  if (UnderWine()) GTEST_SKIP() << "the temporary file's name is the POSIX side's";
  const Mod mod = LongTranslation();
  std::filesystem::path temporary;
  {
    Child run({mod.src()});
    temporary = CatchWriting(run, mod.root());
    run.Kill();
    const Outcome outcome = run.Wait();
    ASSERT_FALSE(temporary.empty()) << "the run was not caught writing: " << outcome.status << " " << outcome.message;
    EXPECT_EQ(128 + SIGKILL, outcome.status);
    // As the guides and the manual page name it: .varnel-PID-N.tmp.
    const std::regex name("\\.varnel-" + std::to_string(run.Id()) + "-[0-9]+\\.tmp");
    EXPECT_TRUE(std::regex_match(temporary.filename().string(), name)) << temporary;
  }
  EXPECT_EQ(kOld, mod.Read("quest.erm"));
  ASSERT_TRUE(std::filesystem::exists(temporary)) << "a killed run leaves its temporary file";
  EXPECT_LT(std::filesystem::file_size(temporary), kLongReferences * 65536);

  // The next run is not disturbed, and takes the dead run's file away.
  mod.Write("src/quest.erm", "(C)");
  const Outcome outcome = mod.Compile();
  EXPECT_EQ("", outcome.message);
  EXPECT_EQ(0, outcome.status);
  EXPECT_EQ(std::string(65535, 'c') + "\n", mod.Read("quest.erm"));
  EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), mod.List("."));
}

// An interrupt takes the temporary file away and ends the run as the signal
// does; the old output stays. One that the parent ignores stays ignored.
TEST(Interrupted, BySignalWhileWriting) {
  if (UnderWine()) GTEST_SKIP() << "signals are a Linux matter";
  // Under nohup the signal must have no effect, so that run is expected to finish its translation
  // with status 0. The others end with 128 plus the number of the signal, such as 130 for SIGINT.
  const struct {
    std::string label;
    int number;
    bool hangup_ignored;
    int status;
  } cases[] = {
      {"SIGINT (Ctrl+C)", SIGINT, false, 128 + SIGINT},
      {"SIGTERM", SIGTERM, false, 128 + SIGTERM},
      {"SIGHUP (the terminal closed)", SIGHUP, false, 128 + SIGHUP},
      {"SIGHUP under nohup", SIGHUP, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Mod mod = LongTranslation();
    Child run({.cwd = mod.src(), .hangup_ignored = c.hangup_ignored});
    const std::filesystem::path temporary = CatchWriting(run, mod.root());
    run.Signal(c.number);
    const Outcome outcome = run.Wait();
    ASSERT_FALSE(temporary.empty()) << "the run was not caught writing: " << outcome.status << " " << outcome.message;
    EXPECT_EQ("", outcome.message);
    EXPECT_EQ(c.status, outcome.status);
    if (c.status == 0) {
      // The size alone is compared here, which saves reading 256 MiB back.
      EXPECT_EQ(kLongReferences * 65536, std::filesystem::file_size(mod.root() / "quest.erm"));
    } else {
      EXPECT_EQ(kOld, mod.Read("quest.erm"));
    }
    EXPECT_EQ((std::vector<std::string>{"quest.erm", "src"}), mod.List("."));
  }
}

// A 16-bit mono WAV of 8 kHz, seconds long, of silence.
std::string SilentWav(std::uint32_t seconds) {
  const auto le = [](std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
  };
  const std::uint32_t data_size = seconds * 16000;
  return "RIFF" + le(36 + data_size, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(16000, 4) +
         le(2, 2) + le(16, 2) + "data" + le(data_size, 4) + std::string(data_size, '\0');
}

// Once the output is in place the run has succeeded: an interrupt during the
// sound stops the sound and the run ends with status 0, the new output kept.
TEST(Interrupted, BySignalDuringTheSuccessSound) {
  if (UnderWine()) GTEST_SKIP() << "signals are a Linux matter";
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    Mod mod("X = v1", "!!VR$X$:S1;");
    // A minute of sound into a FIFO that is never read: once the pipe is
    // full the device stalls, and the sound would hold the run a minute.
    mod.Write("src/success.wav", SilentWav(60));
    const std::filesystem::path device = mod.root() / "device";
    ASSERT_EQ(0, mkfifo(device.c_str(), 0600));
    const int reader = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const AlsaConfig alsa("file.conf", device.string());
    Child run({.cwd = mod.src()});
    pollfd sound{reader, POLLIN, 0};
    ASSERT_EQ(1, poll(&sound, 1, 60000)) << "the sound did not start";
    EXPECT_EQ("!!VRv1:S1;", mod.Read("quest.erm")) << "the output is in place before the sound";
    run.Signal(number);
    // Far less than the sound's minute: the signal stopped it.
    const Outcome outcome = run.Wait(std::chrono::seconds(30));
    close(reader);
    EXPECT_EQ("", outcome.message);
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ("!!VRv1:S1;", mod.Read("quest.erm"));
    EXPECT_EQ((std::vector<std::string>{"device", "quest.erm", "src"}), mod.List("."));
  }
}

// A run removes what killed runs of the same user left beside the output,
// and nothing else, whatever its name.
TEST(Interrupted, LeftoversOfOtherRuns) {
  if (UnderWine()) GTEST_SKIP() << "the temporary file's name is the POSIX side's";
  const std::string ended = ".varnel-" + std::to_string(EndedProcessId()) + "-0.tmp";
  // The name carries a process id, and the outcome turns on whether that process still runs and
  // who owns the file. The third case reuses the first name and changes just the owner. The last
  // two names have no process id in that place, so they must be kept.
  const struct {
    std::string label, name;
    bool of_another_user, removed;
  } cases[] = {
      {"left by a run that has ended", ended, false, true},
      {"of a run still going (this test)", ".varnel-" + std::to_string(getpid()) + "-0.tmp", false, false},
      {"of another user", ended, true, false},
      {"an author's file", ".varnel-notes.tmp", false, false},
      {"an author's file named as temporary files once were", ".varnel-Ab12cd", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Mod mod("X = v1", "$X$");
    mod.Write(c.name, "someone's bytes");
    // lchown is tried only as root, since giving a file to another user needs that right;
    // otherwise the case is passed over with a note.
    if (c.of_another_user && (geteuid() != 0 || lchown((mod.root() / c.name).c_str(), 65534, 65534) != 0)) {
      std::cout << "not possible here (needs root), skipped: " << c.label << "\n";
      continue;
    }
    const Outcome outcome = mod.Compile();
    EXPECT_EQ("", outcome.message);
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ("v1", mod.Read("quest.erm"));
    EXPECT_EQ(!c.removed, mod.Exists(c.name));
  }
}

}  // namespace
}  // namespace varnel::e2e
