#include "text/command_line.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

using Tokens = std::vector<std::string>;

TEST(CommandLine, SplitsByTheRule) {
  const struct {
    std::string line;
    Tokens arguments;
  } cases[] = {
      {"Varnel_2B.exe", {}},
      {"Varnel_2B.exe    \t ", {}},
      {"Varnel_2B.exe quest.erm", {"quest.erm"}},
      {"Varnel_2B.exe a.erm b.erm", {"a.erm", "b.erm"}},
      {"\"C:\\Program Files\\Varnel_2B.exe\" \"C:\\My Scripts\\quest.erm\"", {"C:\\My Scripts\\quest.erm"}},
      {"prog C:\\My Scripts\\quest.erm", {"C:\\My", "Scripts\\quest.erm"}},
      {"prog C:\\\"My Scripts\"\\quest.erm", {"C:\\My Scripts\\quest.erm"}},
      {"prog \"\" quest.erm", {"quest.erm"}},
      {"prog \"\"\"\" quest.erm", {"quest.erm"}},
      {"prog \\\"quest.erm", {"\\quest.erm"}},  // no escapes
      {"prog \"open", {"open"}},                // a quote runs to the end
      {"prog \"", {}},                          // an empty token ends the count
      {"prog \x01\x1F"
       "a",
       {"a"}},                                  // control bytes are blanks
      {std::string("prog a\0b", 8), {"a"}},     // NUL ends the line
      {"prog \xC0\xFF.erm", {"\xC0\xFF.erm"}},  // Cyrillic bytes are ordinary
  };
  for (const auto& c : cases) EXPECT_EQ(c.arguments, CommandLineArguments(c.line)) << c.line;
}

TEST(CommandLine, ProgramNameIsTheFirstToken) {
  EXPECT_EQ((Tokens{"C:\\a b\\x.exe", "q"}), SplitCommandLine("  \"C:\\a b\\x.exe\" q"));
}

}  // namespace
}  // namespace varnel
