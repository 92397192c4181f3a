// The script pass on arbitrary bytes, against a fixed set of declarations
// that has every kind of value.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/decl/declarations.h"
#include "compiler/stage/run_state.h"
#include "compiler/translate/script_pass.h"
#include "fuzz_checks.h"

namespace {

// These must stay acceptable to ParseDeclarations: it is called outside the try blocks, so an
// exception from it would end the target on every input. LINES holds a line break, REF holds text
// shaped like a reference, and MAX and MIN are the ends of the 32-bit range.
const std::string kDeclarations =
    "(HERO) = 'Sir'\r\n(EMPTY) = ''\r\n(LINES) = 'a\r\nb'\r\n(REF) = '$X$'\r\n(A[1]) = 'ix'\r\n"
    "X = v1\r\nGOLD = v100\r\nBONUS[4] = v110\r\nHP = y$0A\r\nTIMER = w07\r\nNEG = z-1\r\n"
    "MAX = v2147483647\r\nMIN = v-2147483648\r\nHEX = v0x7fffffff\r\n\xC8\xCC\xDF = v5\r\n";

// Hears every construct and checks that each lies in the script where the
// pass reports it.
class CheckingListener final : public varnel::PassListener {
 public:
  // The view must be over the very bytes the pass reads, not a copy, because the checks compare
  // addresses.
  explicit CheckingListener(std::string_view script) : script_(script) {}
  void ConstantDeclared(std::string_view, std::string_view, std::string_view) override {
    // The listener is attached only after the declarations are parsed, so an event of this kind
    // could come only from the script.
    varnel::fuzz::Require(false, "no declaration-file constant in the script pass");
  }
  void VariableDeclared(std::string_view, std::string_view, std::string_view) override {
    varnel::fuzz::Require(false, "no declaration-file variable in the script pass");
  }
  void LocalDeclared(std::string_view whole, std::string_view name, std::string_view) override {
    Inside(whole);
    varnel::fuzz::Require(whole.front() == '~', "a local declaration starts with its tilde");
    // An empty name is excused from the position check; any other must begin after the tilde and
    // may reach the declaration's end.
    varnel::fuzz::Require(name.empty() || (name.data() > whole.data() && name.end() <= whole.end()),
                          "a local's name lies in its declaration");
  }
  void LocalsCleared(std::string_view tildes) override {
    Inside(tildes);
    varnel::fuzz::Require(tildes == "~~", "clearing is two tildes");
  }
  void VariableReferenced(std::string_view whole, std::string_view name, std::int32_t,
                          std::optional<std::string_view>) override {
    // A variable reference closes with the byte it opens with, as in $GOLD$, so the first byte
    // serves as the expected last one.
    Reference(whole, name, whole.front());
  }
  void ConstantReferenced(std::string_view whole, std::string_view name, std::optional<std::string_view>) override {
    Reference(whole, name, ')');
  }

 private:
  void Inside(std::string_view part) {
    // In "$X$(HERO)" the first construct covers offsets 0 to 3 and moves last_end_ to 3; the
    // second begins at 3 and passes. One that began at 2 would overlap and abort. Constructs may
    // touch but not overlap or go back.
    varnel::fuzz::Require(part.data() >= script_.data() && part.end() <= script_.end() && part.data() >= last_end_,
                          "constructs lie in the script, in order");
    last_end_ = part.end();
  }
  void Reference(std::string_view whole, std::string_view name, char closing) {
    Inside(whole);
    // The size is tested so that a lone $ cannot count as both the opening and the closing byte.
    varnel::fuzz::Require(whole.size() >= 2 && whole.back() == closing, "a reference ends with its closing byte");
    varnel::fuzz::Require(name.data() == whole.data() + 1 && name.end() < whole.end(), "the name follows the sigil");
  }

  std::string_view script_;
  const char* last_end_ = nullptr;
};

// The pass over the script with the fixed declarations, with a listener (the
// general path) or in a form: its output, or its message.
std::string Translate(std::string_view script, varnel::PassListener* listener, varnel::VectorForm form) {
  using namespace varnel;
  RunState state;
  InitCursor(state.Cursor, kDeclarations.data(), static_cast<std::int32_t>(kDeclarations.size()), kLF);
  ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants);
  InitCursor(state.Cursor, script.data(), static_cast<std::int32_t>(script.size()), kLF);
  ScriptPass pass{state.Cursor, state.GlobalVariables, state.Constants, state.LocalVariables, state.Output};
  pass.Listener = listener;
  try {
    TranslateScript(pass, form);
  } catch (const CompileError& error) {
    return "failed: " + error.Shown().Bytes();
  }
  return std::string(state.Output.bytes());
}

// The pass in one form, which the processor runs, checked on its own and
// against the general path's outcome.
void CheckForm(std::string_view script, varnel::VectorForm form, const std::string& general) {
  using namespace varnel;
  RunState state;
  InitCursor(state.Cursor, kDeclarations.data(), static_cast<std::int32_t>(kDeclarations.size()), kLF);
  ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants);
  InitCursor(state.Cursor, script.data(), static_cast<std::int32_t>(script.size()), kLF);
  ScriptPass pass{state.Cursor, state.GlobalVariables, state.Constants, state.LocalVariables, state.Output};
  try {
    TranslateScript(pass, form);
  } catch (const CompileError& error) {
    const std::string message = error.Shown().Bytes();
    fuzz::Require(!message.empty(), "a failure has a message");
    fuzz::CheckLineSuffix(message, fuzz::LineCount(script));
    // Lines are counted only for an error, which names the line where its
    // reference or declaration begins.
    if (error.place.File == SourceFile::Script) {
      const auto begin = static_cast<std::size_t>(error.place.Begin);
      fuzz::Require(begin <= script.size() && error.place.Line == fuzz::LineCount(script.substr(0, begin)),
                    "an error names the line it begins on");
    }
    fuzz::Require(general == "failed: " + message, "every form fails as the general path");
    return;
  }
  fuzz::Require(state.Cursor.Position == state.Cursor.Size, "the pass reads to the end");
  fuzz::CheckTable(state.LocalVariables);
  // Without a special byte the script is its own translation.
  if (script.find_first_of("$@(~`") == std::string_view::npos) {
    fuzz::Require(state.Output.bytes() == script, "plain text is copied unchanged");
  }
  fuzz::Require(general == state.Output.bytes(), "every form translates as the general path");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnel;
  if (size == 0 || size > INT32_MAX) return 0;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  // The general path: a listener takes every construct through its handler.
  CheckingListener listener(script);
  const std::string general = Translate(script, &listener, VectorForm::Baseline);
  for (const VectorForm form : kVectorForms) {
    if (ProcessorRuns(form)) CheckForm(script, form, general);
  }
  return 0;
}
