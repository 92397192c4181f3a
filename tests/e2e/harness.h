// Runs the built compiler as a user would: in a directory of its own, with
// arguments, reading its message and exit status.
//
// VARNEL_COMPILER names the program; VARNEL_RUNNER, when set, is a command
// that runs it instead (the Wine runner: it starts the Windows program and
// prints the text of its message box on standard error).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "process_runner.h"
#include "temporary_folder.h"
#include "test_text.h"

namespace varnel::e2e {

// Outcome::message is UTF-8 with LF line ends.
// environment: "NAME=value" entries added to the compiler's environment.
Outcome RunCompiler(const std::filesystem::path& cwd, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {});

// Under Wine: the compiler's raw command line is its own name and then
// exactly these bytes, so tests reach its own splitting rule.
Outcome RunCompilerRaw(const std::filesystem::path& cwd, const std::string& raw_arguments);

// True when the program under test is the Windows build.
bool UnderWine();

// A fresh temporary directory with a "src" folder, removed afterwards.
class Sandbox : public TemporaryFolder {
 public:
  Sandbox() : TemporaryFolder("varnel-e2e") { std::filesystem::create_directory(src()); }
  std::filesystem::path src() const { return root() / "src"; }
};

}  // namespace varnel::e2e
