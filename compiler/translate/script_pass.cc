#include "compiler/translate/script_pass.h"

#include "compiler/scan/byte_search.h"
#include "compiler/translate/local_declaration.h"
#include "compiler/translate/references.h"

namespace varnel {

namespace {

constexpr char kGrave = '`';
constexpr std::ptrdiff_t kLongestRun = std::ptrdiff_t{1} << 20;

// The end of the run of plain bytes that starts at p: the first of the five
// special bytes, or in compact mode also the first SPACE or LF, which
// compaction drops. The line ends passed on the way are added to lines.
[[gnu::always_inline]] inline const char* EndOfPlainRun(const char* p, const char* end, bool compact,
                                                        std::int32_t& lines) {
  const ByteBlock dollar = SplatByte('$'), at = SplatByte('@'), paren = SplatByte('('), tilde = SplatByte('~'),
                  grave = SplatByte(kGrave), space = SplatByte(' '), lf = SplatByte('\n');
  for (; end - p >= 16; p += 16) {
    const ByteBlock bytes = LoadBlock(p);
    ByteBlock stop = (bytes == dollar) | (bytes == at) | (bytes == paren) | (bytes == tilde) | (bytes == grave);
    if (compact) stop |= (bytes == space) | (bytes == lf);
    const std::uint32_t stops = BitsOf(stop);
    const std::uint32_t line_ends = compact ? 0 : BitsOf(bytes == lf);
    if (stops != 0) {
      // Only the line ends before the stop.
      lines += CountSet(line_ends & ((stops ^ (stops - 1)) >> 1));
      return p + FirstSet(stops);
    }
    lines += CountSet(line_ends);
  }
  for (; p != end; ++p) {
    const char b = *p;
    if (b == '$' || b == '@' || b == '(' || b == '~' || b == kGrave) break;
    if (b == '\n') {
      if (compact) break;
      ++lines;
    } else if (b == ' ' && compact) {
      break;
    }
  }
  return p;
}

// The pass, with or without telling a listener what it meets.
template <bool kListen>
void Translate(ScriptPass& pass) {
  SourceCursor& cursor = pass.Cursor;
  const char* const data = cursor.Data;
  const char* const end = data + cursor.Size;
  // Script-local declarations are spans of the script.
  pass.LocalVariables.SetSource(data);
  while (cursor.Position < cursor.Size) {
    // Copy the run of plain bytes up to the next stop in one piece.
    // A long run goes on in parts, so its first bytes are on their way to
    // the disk while the rest is still searched.
    const char* const start = data + cursor.Position;
    const char* const limit = end - start > kLongestRun ? start + kLongestRun : end;
    const char* const stop = EndOfPlainRun(start, limit, pass.CompactMode, cursor.Line);
    if (stop != start) {
      pass.Output.Emit(std::string_view(start, static_cast<std::size_t>(stop - start)));
      cursor.Position = static_cast<std::int32_t>(stop - data);
      if (stop == limit) continue;
    }
    switch (*stop) {
      case '$':
      case '@': ExpandVariableReference<kListen>(pass, static_cast<unsigned char>(*stop)); break;
      case '(': ExpandConstantReference<kListen>(pass); break;
      case '~': ParseLocalDeclaration(cursor, pass.GlobalVariables, pass.LocalVariables, pass.Listener); break;
      case kGrave:
        pass.CompactMode = !pass.CompactMode;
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

}  // namespace

void TranslateScript(ScriptPass& pass) {
  if (pass.Listener != nullptr) {
    Translate<true>(pass);
  } else {
    Translate<false>(pass);
  }
}

}  // namespace varnel
