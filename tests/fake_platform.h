// Whole runs in-process over the in-memory platform, and the checks the
// unit tests make of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/stage/compile_error.h"
#include "platform/platform-memory.h"
#include "test_text.h"
#include "text/cp1251.h"

namespace varnel {

// The in-memory platform, as the tests call it.
using FakePlatform = MemoryPlatform;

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
