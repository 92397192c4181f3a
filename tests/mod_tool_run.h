// Varnel_Mod run in-process over a folder of real files, as a modder starts
// it there: what it printed as the terminal shows it, and its status.
// POSIX only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files_only_platform.h"
#include "mod/mod_tool.h"
#include "text/terminal_text.h"

namespace varnel {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

inline ToolRun RunModToolIn(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
  class Recorded final : public ToolConsole {
   public:
    void Line(ConsoleStream stream, const Message& message) override {
      (stream == ConsoleStream::Output ? out : err) += MessageForTerminal(message);
    }
    std::string out;
    std::string err;
  };
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  FilesOnlyPlatform platform;
  Recorded console;
  const int status = RunModTool(arguments, platform, console);
  std::filesystem::current_path(before);
  EXPECT_EQ(0, platform.messages) << "the tool shows no message box";
  EXPECT_TRUE(platform.sounds.empty()) << "the tool plays no sound";
  return {status, console.out, console.err};
}

}  // namespace varnel
