// The declaration file parser on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler/decl/declarations.h"
#include "compiler/decl/typed_value.h"
#include "compiler/stage/run_state.h"
#include "fuzz_checks.h"
#include "tests/deaf_listener.h"

namespace {

// With a listener (varnel::DeafListener) every item takes the general way;
// without one items go the fast path. Both must end alike.
using varnel::DeafListener;

// The message and the error's place, or the entries of both tables.
std::string Outcome(std::string_view bytes, varnel::PassListener* listener) {
  using namespace varnel;
  RunState state;
  InitCursor(state.Cursor, bytes.data(), static_cast<std::int32_t>(bytes.size()), kLF);
  try {
    ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants, listener);
  } catch (const CompileError& error) {
    // The offsets are part of the result, so two parses that give the same message for different
    // places still count as different.
    return error.Shown().Bytes() + " " + std::to_string(error.place.Begin) + " " + std::to_string(error.place.End);
  }
  std::string entries;
  // Entries are listed in table order, so a different order shows too. The extra newline after
  // each table keeps the two apart: X with value v1 gives "X\nv1\n\n\n" as a variable, but
  // "\nX\nv1\n\n" as a constant.
  for (const SymbolTable* table : {&state.GlobalVariables, &state.Constants}) {
    for (std::uint32_t i = 0; i < table->size(); ++i) {
      entries += table->View(table->At(i).Name);
      entries += '\n';
      entries += table->View(table->At(i).Value);
      entries += '\n';
    }
    entries += '\n';
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnel;
  // The cursor takes its size as a 32-bit signed number, so a larger input would not survive the
  // casts.
  if (size == 0 || size > INT32_MAX) return 0;  // the loader refuses empty files
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DeafListener deaf;
  // Each call builds its own RunState, so nothing declared by the first parse can reach the
  // second.
  fuzz::Require(Outcome(bytes, nullptr) == Outcome(bytes, &deaf), "the fast path ends as the general one");
  // Parsed once more because Outcome returns only text, while the checks below need the cursor and
  // the tables themselves.
  RunState state;
  InitCursor(state.Cursor, bytes.data(), static_cast<std::int32_t>(size), kLF);
  try {
    ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants);
  } catch (const CompileError& error) {
    const std::string message = error.Shown().Bytes();
    fuzz::Require(!message.empty(), "a failure has a message");
    fuzz::CheckLineSuffix(message, fuzz::LineCount(bytes));
    // A refused input is a normal end; the checks below hold for a completed parse only.
    return 0;
  }
  // Position may equal Size, one past the last byte.
  fuzz::Require(state.Cursor.Position <= state.Cursor.Size, "cursor within the data");
  fuzz::CheckTable(state.GlobalVariables);
  fuzz::CheckTable(state.Constants);
  for (std::uint32_t i = 0; i < state.GlobalVariables.size(); ++i) {
    const SymbolTable::Item& item = state.GlobalVariables.At(i);
    // The table keeps a value as text, so it is parsed again here; Kind 0 aborts the run.
    fuzz::Require(ParseTypedValue(state.GlobalVariables.View(item.Value)).Kind != 0, "declared variables have a kind");
    // For example, BONUS[4] = v110 is stored under BONUS.
    fuzz::Require(state.GlobalVariables.View(item.Name).find('[') == std::string::npos,
                  "names are cut at their first [");
  }
  for (std::uint32_t i = 0; i < state.Constants.size(); ++i) {
    const SymbolTable::Item& item = state.Constants.At(i);
    fuzz::Require(!state.Constants.View(item.Name).empty(), "constant names are not empty");
    fuzz::Require(state.Constants.View(item.Value).find('\0') == std::string::npos, "constant texts end at a NUL");
  }
  return 0;
}
