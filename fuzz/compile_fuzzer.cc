// A whole run in memory: the input is both files, the first two bytes giving
// the length of the declaration file (little-endian) and the rest after it
// being the script.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler/run/run.h"
#include "fuzz_checks.h"
#include "platform/platform-memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnel;
  // Without both length bytes, size - 2 would wrap round to a huge length.
  if (size < 2) return 0;
  const std::size_t declared = data[0] | (std::size_t{data[1]} << 8);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  // A declared length beyond the input takes all that is left, and the script, which starts where
  // the declarations stop, is then empty. Bytes 10 00 before ten more ask for 16 and get 10.
  const std::string_view declarations = rest.substr(0, std::min(declared, rest.size()));
  const std::string_view script = rest.substr(declarations.size());

  // Put in place before the run, so that a failed run can be seen to have left the output file
  // alone.
  const std::string old_output = "old output\r\n";
  MemoryPlatform platform;
  platform.arguments = {"quest.erm"};
  platform.files["quest.txt"] = std::string(declarations);
  platform.files["quest.erm"] = std::string(script);
  platform.files["../quest.erm"] = old_output;
  const int status = RunCompiler(platform);

  const std::string& output = platform.files["../quest.erm"];
  if (status != 0) {
    fuzz::Require(status == 1, "a failure exits with 1");
    fuzz::Require(platform.shown.size() == 1 && !platform.shown[0].Bytes().empty(), "one message per failure");
    fuzz::Require(platform.sounds.empty(), "no sound after a failure");
    fuzz::Require(output == old_output, "a failed run leaves the old output");
    // The error may lie in either file, so the larger of the two line counts is the limit.
    fuzz::CheckLineSuffix(platform.shown[0].Bytes(), std::max(fuzz::LineCount(declarations), fuzz::LineCount(script)));
    return 0;
  }
  fuzz::Require(platform.shown.empty(), "no message after a success");
  fuzz::Require(platform.sounds.size() == 1, "one sound after a success");
  fuzz::Require(platform.written.size() == 1, "one write after a success");
  // These five bytes are the ones that switch compaction or go to a handler. Without them the pass
  // has nothing to translate, so the output must equal the script byte for byte.
  if (script.find_first_of("$@(~`") == std::string_view::npos) {
    fuzz::Require(output == script, "plain text is copied unchanged");
  }
  return 0;
}
