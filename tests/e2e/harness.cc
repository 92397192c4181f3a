/*
 * Builds the command line for one compiler run from environment variables and hands it to
 * RunProcess. The runner, if there is one, comes first, then the compiler, then the test's
 * arguments.
 */
#include "harness.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace varnel::e2e {

namespace {

std::string Env(const char* name) {
  // An unset variable reads as an empty one, so callers need only one check.
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool UnderWine() { return !Env("VARNEL_RUNNER").empty(); }

Outcome RunCompiler(const std::filesystem::path& cwd, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment) {
  ProcessLaunch launch;
  if (UnderWine()) launch.command.push_back(Env("VARNEL_RUNNER"));
  launch.command.push_back(Env("VARNEL_COMPILER"));
  // Has to come before the arguments are added, while the last entry is still the compiler.
  if (launch.command.back().empty()) throw std::runtime_error("VARNEL_COMPILER is not set");
  launch.command.insert(launch.command.end(), arguments.begin(), arguments.end());
  launch.cwd = cwd;
  launch.environment = environment;
  return RunProcess(std::move(launch));
}

Outcome RunCompilerRaw(const std::filesystem::path& cwd, const std::string& raw_arguments) {
  // The Wine runner hands this to the compiler verbatim.
  return RunCompiler(cwd, {}, {"VARNEL_RAW_ARGUMENTS=" + raw_arguments});
}

}  // namespace varnel::e2e
