// Whole runs in-process over the in-memory platform, and the checks the
// unit tests make of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/scan/byte_blocks.h"
#include "compiler/stage/compile_error.h"
#include "compiler/stage/pass_listener.h"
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

// The pass alone, in process, over script after declarations: in the form
// given (which the processor must run), or with a listener, which takes
// every construct the general way whatever the form. Its output, or
// "failed: " and its message.
std::string TranslatedBy(std::string_view declarations, std::string_view script, VectorForm form,
                         PassListener* listener);

// Compile, and the pass alone on the general path (a listener that hears
// nothing) and in every form this processor runs without one: a form whose
// outcome differs from the general path's, or the general path from the
// whole run's, fails the test. Gives the whole run's result.
CompileResult CompileEveryWay(std::string_view declarations, std::string_view script);

// "\r\nОшибка в строке №" and the number: the tail of every parse error.
std::string LineTail(int line);

// A script and what it must give: its translation, or its message; checked
// with CompileEveryWay.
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
