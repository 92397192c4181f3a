// The script pass on arbitrary bytes, against a fixed set of declarations
// that has every kind of value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler/decl/declarations.h"
#include "compiler/stage/run_state.h"
#include "compiler/translate/script_pass.h"
#include "fuzz_checks.h"

namespace {

const std::string kDeclarations =
    "(HERO) = 'Sir'\r\n(EMPTY) = ''\r\n(LINES) = 'a\r\nb'\r\n(REF) = '$X$'\r\n(A[1]) = 'ix'\r\n"
    "X = v1\r\nGOLD = v100\r\nBONUS[4] = v110\r\nHP = y$0A\r\nTIMER = w07\r\nNEG = z-1\r\n"
    "MAX = v2147483647\r\nMIN = v-2147483648\r\nHEX = v0x7fffffff\r\n\xC8\xCC\xDF = v5\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnel;
  if (size == 0 || size > INT32_MAX) return 0;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  RunState state;
  InitCursor(state.Cursor, kDeclarations.data(), static_cast<std::int32_t>(kDeclarations.size()), kLF);
  ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants);
  InitCursor(state.Cursor, script.data(), static_cast<std::int32_t>(size), kLF);
  ScriptPass pass{state.Cursor, state.GlobalVariables, state.Constants, state.LocalVariables, state.Output};
  try {
    TranslateScript(pass);
  } catch (const CompileError& error) {
    const std::string message = error.message.Bytes();
    fuzz::Require(!message.empty(), "a failure has a message");
    fuzz::CheckLineSuffix(message, fuzz::LineCount(script));
    return 0;
  }
  fuzz::Require(state.Cursor.Position == state.Cursor.Size, "the pass reads to the end");
  fuzz::Require(state.Cursor.Line == fuzz::LineCount(script), "every LF is counted once");
  fuzz::CheckTable(state.LocalVariables);
  // Without a special byte the script is its own translation.
  if (script.find_first_of("$@(~`") == std::string_view::npos) {
    fuzz::Require(state.Output.bytes() == script, "plain text is copied unchanged");
  }
  return 0;
}
