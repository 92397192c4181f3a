/*
 * Runs LocateCompiler over a table of program paths with a fake is_program that records each path
 * it is asked about and gives the row's fixed answer. Both the returned name and the recorded
 * questions are compared, so a row fixes not only which compiler is chosen but also where it was
 * looked for. No real file is touched, which lets Windows paths be tested on any system.
 */
#include "launcher/compiler_location.h"

#include <gtest/gtest.h>

#include <vector>

namespace varnel::launcher {
namespace {

TEST(CompilerLocation, PrefersTheCompilerBesideTheLauncher) {
  const struct {
    std::string own_program;
    PathStyle style;
    bool present;
    std::string asked;  // the one candidate looked at, if any
    std::string expected;
  } cases[] = {
      {"/opt/varnel/bin/Varnel_IDE", PathStyle::Posix, true, "/opt/varnel/bin/Varnel_2B", "/opt/varnel/bin/Varnel_2B"},
      {"/opt/varnel/bin/Varnel_IDE", PathStyle::Posix, false, "/opt/varnel/bin/Varnel_2B", "Varnel_2B"},
      {"/Varnel_IDE", PathStyle::Posix, true, "/Varnel_2B", "/Varnel_2B"},
      {"C:\\Games\\Varnel\\Varnel_IDE.exe", PathStyle::Windows, true, "C:\\Games\\Varnel\\Varnel_2B.exe",
       "C:\\Games\\Varnel\\Varnel_2B.exe"},
      {"C:\\Games\\Varnel\\Varnel_IDE.exe", PathStyle::Windows, false, "C:\\Games\\Varnel\\Varnel_2B.exe",
       "Varnel_2B.exe"},
      {"C:/Games/Varnel_IDE.exe", PathStyle::Windows, true, "C:/Games/Varnel_2B.exe", "C:/Games/Varnel_2B.exe"},
      {"\\\\server\\share\\Varnel_IDE.exe", PathStyle::Windows, true, "\\\\server\\share\\Varnel_2B.exe",
       "\\\\server\\share\\Varnel_2B.exe"},
      // A backslash is an ordinary byte in a Linux name.
      {"/opt/a\\b/Varnel_IDE", PathStyle::Posix, true, "/opt/a\\b/Varnel_2B", "/opt/a\\b/Varnel_2B"},
      // No folder known: never a name relative to the current directory.
      {"Varnel_IDE", PathStyle::Posix, true, "", "Varnel_2B"},
      {"", PathStyle::Windows, true, "", "Varnel_2B.exe"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> asked;
    const std::string found = LocateCompiler(c.own_program, c.style, [&](const std::string& path) {
      asked.push_back(path);
      return c.present;
    });
    EXPECT_EQ(c.expected, found) << c.own_program;
    // An empty asked means no question at all, not a question about "". In the rows without a
    // folder the result alone would not show a wrong lookup, as the bare name is returned either
    // way.
    EXPECT_EQ(c.asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.asked}, asked) << c.own_program;
  }
}

}  // namespace
}  // namespace varnel::launcher
