#include "compiler/translate/script_pass.h"

#include <algorithm>
#include <array>

#include "compiler/translate/local_declaration.h"
#include "compiler/translate/references.h"

namespace varnel {

namespace {

constexpr char kGrave = '`';

// Bytes at which a run of plain text stops: the five special bytes, and in
// compact mode also the SPACE and LF that compaction drops.
constexpr std::array<bool, 256> MakeStops(bool compact) {
  std::array<bool, 256> stops{};
  for (const char b : {'$', '@', '(', '~', '`'}) stops[static_cast<unsigned char>(b)] = true;
  if (compact) stops[' '] = stops['\n'] = true;
  return stops;
}

constexpr std::array<bool, 256> kPlainStops = MakeStops(false);
constexpr std::array<bool, 256> kCompactStops = MakeStops(true);

}  // namespace

void TranslateScript(RunState& state) {
  SourceCursor& cursor = state.Cursor;
  const char* const data = cursor.Data;
  while (cursor.Position < cursor.Size) {
    // Copy the run of plain bytes up to the next stop in one piece.
    const std::array<bool, 256>& stops = state.CompactMode ? kCompactStops : kPlainStops;
    const char* const start = data + cursor.Position;
    const char* const end = data + cursor.Size;
    const char* p = start;
    while (p != end && !stops[static_cast<unsigned char>(*p)]) ++p;
    if (p != start) {
      const std::string_view run(start, static_cast<std::size_t>(p - start));
      if (!state.CompactMode) cursor.Line += static_cast<std::int32_t>(std::count(run.begin(), run.end(), '\n'));
      state.Output.Emit(run);
      cursor.Position = static_cast<std::int32_t>(p - data);
      if (p == end) break;
    }
    switch (*p) {
      case '$':
      case '@':
        ExpandVariableReference(state, static_cast<unsigned char>(*p));
        break;
      case '(':
        ExpandConstantReference(state);
        break;
      case '~':
        ParseLocalDeclaration(state);
        break;
      case kGrave:
        state.CompactMode = !state.CompactMode;
        ++cursor.Position;
        break;
      case '\n':  // dropped in compact mode, but still counted
        ++cursor.Line;
        ++cursor.Position;
        break;
      default:  // SPACE in compact mode
        ++cursor.Position;
        break;
    }
  }
}

}  // namespace varnel
