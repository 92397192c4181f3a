// A whole run in memory: the input is both files, the first two bytes giving
// the length of the declaration file (little-endian) and the rest after it
// being the script.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compiler/run/run.h"
#include "fuzz_checks.h"

namespace {

// Files in memory; the run sees exactly the platform a user's run sees,
// without the disk.
class MemoryPlatform final : public varnel::Platform {
 public:
  std::map<std::string, std::string> files;
  std::vector<varnel::Message> shown;
  std::vector<std::string> sounds;
  std::vector<std::string> written;

  varnel::PathStyle Style() const override { return varnel::PathStyle::Posix; }
  std::vector<std::string> Arguments() override { return {"quest.erm"}; }
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
  varnel::LoadStatus LoadFile(const std::string& path, varnel::LoadedFile& file) override {
    const auto found = files.find(path);
    if (found == files.end()) return varnel::LoadStatus::OpenFailed;
    if (found->second.empty()) return varnel::LoadStatus::Empty;
    file.Size = static_cast<std::int32_t>(found->second.size());
    file.Data.reset(new char[found->second.size()]);
    std::memcpy(file.Data.get(), found->second.data(), found->second.size());
    return varnel::LoadStatus::Ok;
  }
  bool SameFile(const std::string& a, const std::string& b) override { return a == b; }
  std::unique_ptr<varnel::ReplacementFile> BeginReplacement(const std::string& path) override {
    class Replacement final : public varnel::ReplacementFile {
     public:
      Replacement(MemoryPlatform& platform, std::string path) : platform_(platform), path_(std::move(path)) {}
      void Write(std::string_view bytes) override { bytes_.append(bytes); }
      varnel::WriteStatus Commit() override {
        platform_.written.push_back(path_);
        platform_.files[path_] = bytes_;
        return varnel::WriteStatus::Ok;
      }

     private:
      MemoryPlatform& platform_;
      std::string path_;
      std::string bytes_;
    };
    return std::make_unique<Replacement>(*this, path);
  }
  void ShowMessage(const varnel::Message& message) override { shown.push_back(message); }
  void PlaySound(const std::string& name) override { sounds.push_back(name); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnel;
  if (size < 2) return 0;
  const std::size_t declared = data[0] | (std::size_t{data[1]} << 8);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string_view declarations = rest.substr(0, std::min(declared, rest.size()));
  const std::string_view script = rest.substr(declarations.size());

  const std::string old_output = "old output\r\n";
  MemoryPlatform platform;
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
    fuzz::CheckLineSuffix(platform.shown[0].Bytes(),
                          std::max(fuzz::LineCount(declarations), fuzz::LineCount(script)));
    return 0;
  }
  fuzz::Require(platform.shown.empty(), "no message after a success");
  fuzz::Require(platform.sounds.size() == 1, "one sound after a success");
  fuzz::Require(platform.written.size() == 1, "one write after a success");
  if (script.find_first_of("$@(~`") == std::string_view::npos) {
    fuzz::Require(output == script, "plain text is copied unchanged");
  }
  return 0;
}
