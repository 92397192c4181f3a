/*
 * Runs the compiler in memory so that tests can check scripts without touching the disk. A script
 * goes through the whole program on a fake platform, then through parsing and translation
 * directly, once with a listener attached and once for each vector form the processor runs. All
 * results must agree before the expectation helpers compare them with a case's expected text. Each
 * run builds its own state, so cases don't affect one another.
 */
#include "fake_platform.h"

#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "compiler/decl/declarations.h"
#include "compiler/run/run.h"
#include "compiler/stage/run_state.h"
#include "compiler/translate/script_pass.h"
#include "deaf_listener.h"

namespace varnel {

// The output is looked up one folder above the sources. It stays empty if nothing was written
// there, and only the last message shown is kept.
CompileResult Compile(std::string_view declarations, std::string_view script) {
  FakePlatform platform;
  platform.arguments = {"quest.erm"};
  platform.files["quest.txt"] = std::string(declarations);
  platform.files["quest.erm"] = std::string(script);
  CompileResult result;
  result.status = RunCompiler(platform);
  if (const auto out = platform.files.find("../quest.erm"); out != platform.files.end()) result.output = out->second;
  if (!platform.shown.empty()) result.message = platform.shown.back().Bytes();
  return result;
}

// A failure comes back as text with a "failed: " prefix, and any partial output is dropped.
std::string TranslatedBy(std::string_view declarations, std::string_view script, VectorForm form,
                         PassListener* listener) {
  RunState state;
  try {
    InitCursor(state.Cursor, declarations.data(), static_cast<std::int32_t>(declarations.size()), kLF);
    ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants, listener);
    // Declarations and script share one cursor, so it may be pointed at the script only after the
    // declarations are parsed.
    InitCursor(state.Cursor, script.data(), static_cast<std::int32_t>(script.size()), kLF);
    ScriptPass pass{state.Cursor, state.GlobalVariables, state.Constants, state.LocalVariables, state.Output};
    pass.Listener = listener;
    TranslateScript(pass, form);
  } catch (const CompileError& error) {
    return "failed: " + error.Shown().Bytes();
  }
  return std::string(state.Output.bytes());
}

CompileResult CompileEveryWay(std::string_view declarations, std::string_view script) {
  const CompileResult result = Compile(declarations, script);
  DeafListener deaf;
  const std::string general = TranslatedBy(declarations, script, VectorForm::Baseline, &deaf);
  // The same "failed: " prefix lets one comparison cover both success and failure.
  EXPECT_EQ(result.status == 0 ? result.output : "failed: " + result.message, general)
      << "the general path, in process: " << script;
  for (const VectorForm form : kVectorForms) {
    if (ProcessorRuns(form)) {
      EXPECT_EQ(general, TranslatedBy(declarations, script, form, nullptr))
          << "form " << static_cast<int>(form) << ": " << script;
    }
  }
  return result;
}

std::string LineTail(int line) { return W(u8"\r\nОшибка в строке №") + std::to_string(line); }

void ExpectTranslations(std::string_view declarations, const std::vector<ScriptCase>& cases) {
  for (const ScriptCase& c : cases) {
    const CompileResult result = CompileEveryWay(declarations, c.script);
    EXPECT_EQ("", result.message) << c.script;
    EXPECT_EQ(0, result.status) << c.script;
    EXPECT_EQ(c.expected, result.output) << c.script;
  }
}

void ExpectMessages(std::string_view declarations, const std::vector<ScriptCase>& cases) {
  for (const ScriptCase& c : cases) {
    const CompileResult result = CompileEveryWay(declarations, c.script);
    EXPECT_EQ(c.expected, result.message) << c.script;
    EXPECT_EQ(1, result.status) << c.script;
    EXPECT_EQ("", result.output) << "no output after a failure: " << c.script;
  }
}

// Returns a default-constructed error if nothing fails.
CompileError TranslationError(std::string_view declarations, std::string_view script) {
  RunState state;
  try {
    InitCursor(state.Cursor, declarations.data(), static_cast<std::int32_t>(declarations.size()), kLF);
    ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants);
    InitCursor(state.Cursor, script.data(), static_cast<std::int32_t>(script.size()), kLF);
    ScriptPass pass{state.Cursor, state.GlobalVariables, state.Constants, state.LocalVariables, state.Output};
    TranslateScript(pass);
  } catch (CompileError& error) {
    return std::move(error);
  }
  return {};
}

std::string_view SpannedText(std::string_view file, const ErrorPlace& place) {
  // Begin is checked first, so End can't be negative when it is cast to an unsigned type.
  if (place.Begin < 0 || place.Begin > place.End || static_cast<std::size_t>(place.End) > file.size()) {
    return "<outside the file>";
  }
  // End is exclusive: in "abcd", places 1 to 3 give "bc", and equal places give an empty text.
  return file.substr(static_cast<std::size_t>(place.Begin), static_cast<std::size_t>(place.End - place.Begin));
}

}  // namespace varnel
