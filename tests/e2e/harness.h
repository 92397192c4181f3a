// Runs the built compiler as a user would: in a directory of its own, with
// arguments, reading its message and exit status.
//
// VARNEL_COMPILER names the program; VARNEL_RUNNER, when set, is a command
// that runs it instead (the Wine runner: it starts the Windows program and
// prints the text of its message box on standard error).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::e2e {

struct Outcome {
  int status = -1;
  std::string message;  // standard error, UTF-8, LF line ends
};

// environment: "NAME=value" entries added to the compiler's environment.
Outcome RunCompiler(const std::filesystem::path& cwd, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {});

// Under Wine: the compiler's raw command line is its own name and then
// exactly these bytes, so tests reach its own splitting rule.
Outcome RunCompilerRaw(const std::filesystem::path& cwd, const std::string& raw_arguments);

// True when the program under test is the Windows build.
bool UnderWine();

// A fresh temporary directory with a "src" folder, removed afterwards.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path src() const { return root_ / "src"; }

  void Write(const std::string& relative, std::string_view bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // Names of the entries of a folder, sorted.
  std::vector<std::string> List(const std::string& relative) const;

 private:
  std::filesystem::path root_;
};

std::string ReadFile(const std::filesystem::path& path);
// Windows-1251 bytes of a UTF-8 text.
std::string W(std::string_view utf8);

}  // namespace varnel::e2e
