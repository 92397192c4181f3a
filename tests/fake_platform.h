// An in-memory platform for in-process tests of whole runs.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/stage/compile_error.h"
#include "platform/platform.h"
#include "text/cp1251.h"

namespace varnel {

// Windows-1251 bytes of a UTF-8 test literal: tests read as Russian text.
std::string W(std::u8string_view utf8);

class FakePlatform : public Platform {
 public:
  PathStyle style = PathStyle::Posix;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> files;
  std::map<std::string, LoadStatus> load_failures;
  WriteStatus write_status = WriteStatus::Ok;
  std::vector<std::string> same_files;  // paths that are the script itself
  std::vector<Message> shown;
  std::vector<std::string> sounds;
  std::vector<std::string> written;  // paths of committed replacements

  PathStyle Style() const override { return style; }
  std::vector<std::string> Arguments() override { return arguments; }
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
  LoadStatus LoadFile(const std::string& path, LoadedFile& file) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  // Collects the pieces; Commit puts them into files, unless write_status
  // says it fails.
  std::unique_ptr<ReplacementFile> BeginReplacement(const std::string& path) override;
  void ShowMessage(const Message& message) override { shown.push_back(message); }
  void PlaySound(const std::string& name) override { sounds.push_back(name); }
};

// The outcome of one whole in-process run over quest.txt and quest.erm.
struct CompileResult {
  int status = 0;
  std::string output;   // ../quest.erm after the run ("" when not written)
  std::string message;  // the shown message's bytes, "" on success
};
CompileResult Compile(std::string_view declarations, std::string_view script);

// "\r\nОшибка в строке №" and the number: the tail of every parse error.
std::string LineTail(int line);

// A script and what it must give: its translation, or its message.
struct ScriptCase {
  std::string script, expected;
};
void ExpectTranslations(std::string_view declarations, const std::vector<ScriptCase>& cases);
void ExpectMessages(std::string_view declarations, const std::vector<ScriptCase>& cases);

// The error that ends the translation of script against declarations, run
// in-process stage by stage; its message is empty when there is none.
CompileError TranslationError(std::string_view declarations, std::string_view script);

// The bytes of file that an error's place spans.
std::string_view SpannedText(std::string_view file, const ErrorPlace& place);

}  // namespace varnel
