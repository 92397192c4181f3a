/*
 * Joins a message's pieces into one UTF-8 string, then fixes line ends and replaces control
 * characters over the whole of it.
 */
#include "text/terminal_text.h"

#include <string_view>

#include "text/cp1251.h"
#include "text/line_ends.h"
#include "text/utf8.h"

namespace varnel {

char32_t VisibleCharacter(char32_t code) {
  if (code == '\t' || code == '\n') return code;
  // ESC, 0x1B, comes out as U+241B.
  if (code < 0x20) return 0x2400 + code;
  if (code == 0x7F) return 0x2421;
  if (code >= 0x80 && code < 0xA0) return kReplacementCharacter;
  return code;
}

std::string MessageLineForTerminal(const Message& message) {
  std::string utf8;
  for (const Message::Piece& piece : message.pieces()) {
    // On POSIX Utf8() returns the name's raw bytes, which need not be valid UTF-8.
    utf8 += piece.Kind == Message::PieceKind::Path ? ReplaceInvalidUtf8(piece.Path.Utf8()) : Cp1251ToUtf8(piece.Bytes);
  }
  return ShownAsOnTerminal(utf8);
}

std::string MessageForTerminal(const Message& message) { return MessageLineForTerminal(message) + '\n'; }

std::string ShownAsOnTerminal(std::string_view utf8) {
  // This comes before the loop, which would turn the CR of a CR LF into U+240D.
  const std::string lines = WithLfLineEnds(utf8);
  std::string out;
  out.reserve(lines.size() + 1);
  for (std::size_t i = 0; i < lines.size();) AppendUtf8(out, VisibleCharacter(DecodeUtf8Lenient(lines, i)));
  return out;
}

}  // namespace varnel
