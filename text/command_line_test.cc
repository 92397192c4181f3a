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
  // The wide command line splits by the same rule, one unit for each byte.
  const auto widen = [](const std::string& bytes) {
    std::wstring units;
    for (const char b : bytes) units += static_cast<wchar_t>(static_cast<unsigned char>(b));
    return units;
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.arguments, CommandLineArguments(c.line)) << c.line;
    std::vector<std::wstring> wide;
    for (const std::string& argument : c.arguments) wide.push_back(widen(argument));
    EXPECT_EQ(wide, CommandLineArguments(widen(c.line))) << c.line;
  }
}

TEST(CommandLine, WideUnitsAboveAByteAreOrdinary) {
  // U+0120 and U+2020 end in the byte of a blank, U+2022 in that of a double
  // quote, U+3000 looks like a blank: none of them separates or quotes.
  EXPECT_EQ((std::vector<std::wstring>{L"\u00DC\\\u0120quest\u2022.erm", L"\u0391\u3000\u2020b"}),
            CommandLineArguments(std::wstring_view(L"prog \u00DC\\\u0120quest\u2022.erm \"\u0391\"\u3000\u2020b")));
}

TEST(CommandLine, ProgramNameIsTheFirstToken) {
  EXPECT_EQ((Tokens{"C:\\a b\\x.exe", "q"}), SplitCommandLine("  \"C:\\a b\\x.exe\" q"));
}

}  // namespace
}  // namespace varnel
